# OpenCV component modules as imported targets plaquet_opencv_<module>
# (core, imgproc, imgcodecs, calib3d). Debian's component packages ship the
# headers and libraries but no CMake package file, so they are found here.
# Include it from every folder that needs them; the targets are made once.
foreach(_mod IN ITEMS core imgproc imgcodecs calib3d)
  if(TARGET plaquet_opencv_${_mod})
    continue()
  endif()
  find_path(PLAQUET_OPENCV_INCLUDE_DIR opencv2/core.hpp PATH_SUFFIXES opencv4 REQUIRED)
  find_library(PLAQUET_OPENCV_${_mod}_LIBRARY opencv_${_mod} REQUIRED)
  add_library(plaquet_opencv_${_mod} UNKNOWN IMPORTED GLOBAL)
  set_target_properties(plaquet_opencv_${_mod} PROPERTIES
    IMPORTED_LOCATION ${PLAQUET_OPENCV_${_mod}_LIBRARY}
    INTERFACE_INCLUDE_DIRECTORIES ${PLAQUET_OPENCV_INCLUDE_DIR})
endforeach()
