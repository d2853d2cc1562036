# Helpers shared by every folder's CMakeLists.txt.

# plaquet_test(NAME SOURCES ... LIBS ... [UI] [LOCK resource] [MAIN file] [LABELS ...])
# MAIN replaces the UI tests' main(); LABELS become the ctest labels of every case.
# One GoogleTest executable; UI tests run on Qt's offscreen platform. LOCK
# names a resource its tests may not share with other tests at the same time.
function(plaquet_test name)
  cmake_parse_arguments(T "UI" "LOCK;MAIN" "SOURCES;LIBS;LABELS" ${ARGN})
  if(NOT T_MAIN)
    set(T_MAIN ${PROJECT_SOURCE_DIR}/tests/qt_test_main.cpp)
  endif()
  if(T_UI)
    add_executable(${name} ${T_SOURCES} ${T_MAIN})
    target_link_libraries(${name} PRIVATE ${T_LIBS} Qt6::Widgets GTest::gtest)
  else()
    add_executable(${name} ${T_SOURCES})
    target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main)
  endif()
  target_compile_definitions(${name} PRIVATE
    PLAQUET_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    PLAQUET_BIN_DIR="${PLAQUET_BIN_DIR}")
  set(env "QT_QPA_PLATFORM=offscreen")
  set(lock "")
  if(T_LOCK)
    set(lock RESOURCE_LOCK ${T_LOCK})
  endif()
  set(labels "")
  if(T_LABELS)
    set(labels LABELS "${T_LABELS}")
  endif()
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    PROPERTIES ENVIRONMENT "${env}" TIMEOUT 120 ${lock} ${labels})
endfunction()

# plaquet_fuzzer(NAME SOURCES ... LIBS ...)
# With PLAQUET_FUZZ (clang) a libFuzzer binary; otherwise the same entry point
# linked with a small driver that replays the seed corpus, run as a test.
function(plaquet_fuzzer name)
  cmake_parse_arguments(F "" "" "SOURCES;LIBS" ${ARGN})
  if(PLAQUET_FUZZ)
    add_executable(${name} ${F_SOURCES})
    target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  else()
    add_executable(${name} ${F_SOURCES} ${PROJECT_SOURCE_DIR}/fuzz/replay_main.cpp)
    add_test(NAME ${name}.corpus
             COMMAND ${name} ${PROJECT_SOURCE_DIR}/fuzz/corpus/${name})
  endif()
  target_link_libraries(${name} PRIVATE ${F_LIBS})
endfunction()

include(GoogleTest)

# Tests that start Aravis's fake GigE Vision camera, and tests of programs that
# look for cameras, take this lock: a program that expects no camera would
# otherwise find the fake one another test has running on loopback.
set(PLAQUET_CAMERA_LOCK gige_camera)
