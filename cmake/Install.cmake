# Installation and the Debian package. The program finds its language files
# beside its own folder, so it is installed as a unit under
# lib/MorvanePlaquet (bin/ with the executables and our shared libraries,
# Language/, Samples/), with links in bin/, a desktop entry and an icon.
include(GNUInstallDirs)

set(PLAQUET_INSTALL_HOME ${CMAKE_INSTALL_LIBDIR}/MorvanePlaquet)
set(PLAQUET_INSTALL_PROGRAM_DIR ${PLAQUET_INSTALL_HOME}/bin)

install(TARGETS MorvanePlaquet plaquet-tool RUNTIME DESTINATION ${PLAQUET_INSTALL_PROGRAM_DIR})
# Our shared libraries and run-time modules, whatever the build made of them
# (they are found through the $ORIGIN RPATH).
install(DIRECTORY ${PLAQUET_BIN_DIR}/ DESTINATION ${PLAQUET_INSTALL_PROGRAM_DIR}
        FILES_MATCHING PATTERN "*.so" PATTERN "*.so.*")
install(DIRECTORY resources/MorvanePlaquet/Language resources/MorvanePlaquet/Samples
        DESTINATION ${PLAQUET_INSTALL_HOME})
install(FILES resources/MorvanePlaquet/morvaneplaquet.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES resources/MorvanePlaquet/Icons/morvaneplaquet.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
foreach(exe MorvanePlaquet plaquet-tool)
  install(CODE "
    file(MAKE_DIRECTORY \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\")
    file(CREATE_LINK \"../${PLAQUET_INSTALL_PROGRAM_DIR}/${exe}\"
         \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/${exe}\" SYMBOLIC)")
endforeach()

set(CPACK_PACKAGE_NAME morvaneplaquet)
set(CPACK_PACKAGE_VENDOR "Morvane")
set(CPACK_PACKAGE_CONTACT "Morvane <support@morvane.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Cut-piece layout workstation for shoe and leather cutting")
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
# Dependencies from the libraries the executables link; our own libraries
# travel in the package and are found through the RPATH.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${PLAQUET_BIN_DIR})
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n, libqt6svg6")
include(CPack)
