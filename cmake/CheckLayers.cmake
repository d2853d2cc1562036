# Fails when a source file includes a header from a higher floor of the house
# (docs/ARCHITECTURE.md, "Layers"). Run as: cmake -DROOT=<source dir> -P CheckLayers.cmake

file(GLOB_RECURSE _files RELATIVE ${ROOT}
     ${ROOT}/*.h ${ROOT}/*.cpp)
set(_errors "")

# Folders whose files may include the program itself.
set(_program_ok "^(app|tools|tests/app|tests/tools|tests/operator)/")
# Headless floors: no widgets, no program.
set(_headless "^(platform|libs|model|settings|calibcore|[a-z]+/core)/")
# The floors below the subsystems.
set(_low "^(platform|libs|model|settings|projection/core)/")

foreach(_f IN LISTS _files)
  if(_f MATCHES "^(build|\\.git|out)")
    continue()
  endif()
  file(STRINGS ${ROOT}/${_f} _incs REGEX "^[ \t]*#[ \t]*include[ \t]+\"")
  foreach(_line IN LISTS _incs)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]+\"([^\"]+)\".*" "\\1" _inc "${_line}")
    if(_inc MATCHES "^app/" AND NOT _f MATCHES "${_program_ok}")
      list(APPEND _errors "${_f}: includes the program header ${_inc}")
    endif()
    if(_f MATCHES "${_headless}" AND (_inc MATCHES "^[a-z]+/ui/" OR _inc MATCHES "^(calibdialog|camera)/"))
      list(APPEND _errors "${_f}: headless code includes the widget header ${_inc}")
    endif()
    if(_f MATCHES "${_low}" AND _inc MATCHES "^(io|workspace|sizemarks|projection/ui|camera|calibcore|calibdialog)/")
      list(APPEND _errors "${_f}: a lower floor includes the subsystem header ${_inc}")
    endif()
    if(_f MATCHES "^platform/" AND _inc MATCHES "/" AND NOT _inc MATCHES "^platform/")
      list(APPEND _errors "${_f}: platform/ includes ${_inc}")
    endif()
  endforeach()
endforeach()

if(_errors)
  list(JOIN _errors "\n" _msg)
  message(FATAL_ERROR "Includes that run upward:\n${_msg}")
endif()
