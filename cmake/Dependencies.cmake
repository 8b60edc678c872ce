# Every third-party library of the project, found once. scripts/install-deps.sh installs them.

find_package(Threads REQUIRED)
find_package(Qt6 6.4 REQUIRED COMPONENTS Core Gui Widgets Test)
find_package(TBB REQUIRED)
find_package(nlohmann_json 3.10 REQUIRED)
find_package(libheif REQUIRED)
# libtiff, the library Qt's TIFF reader uses: its warning handlers tell a damaged TIFF.
find_package(TIFF REQUIRED)
find_package(GTest REQUIRED)
find_package(ZLIB REQUIRED)
# dlib's face-landmark shape predictor (the vision layer); its model comes with libdlib-data.
find_package(dlib REQUIRED)
if(LUMATEL_BUILD_BENCH)
  find_package(benchmark REQUIRED)
endif()
find_package(PkgConfig)
if(PkgConfig_FOUND)
  pkg_check_modules(MYPAINT IMPORTED_TARGET libmypaint)
endif()

# Debian ships OpenCV's headers and libraries without its CMake package: make the imported
# targets ourselves, one per module (OpenCV::core, OpenCV::imgproc, ...).
find_path(OPENCV_INCLUDE_DIR opencv2/core.hpp PATH_SUFFIXES opencv4 REQUIRED)
foreach(module core imgproc photo objdetect)
  find_library(OPENCV_${module}_LIBRARY opencv_${module} REQUIRED)
  add_library(OpenCV::${module} SHARED IMPORTED GLOBAL)
  set_target_properties(OpenCV::${module} PROPERTIES
    IMPORTED_LOCATION "${OPENCV_${module}_LIBRARY}"
    INTERFACE_INCLUDE_DIRECTORIES "${OPENCV_INCLUDE_DIR}")
endforeach()
set_property(TARGET OpenCV::imgproc APPEND PROPERTY INTERFACE_LINK_LIBRARIES OpenCV::core)
set_property(TARGET OpenCV::photo APPEND PROPERTY INTERFACE_LINK_LIBRARIES OpenCV::imgproc)
set_property(TARGET OpenCV::objdetect APPEND PROPERTY INTERFACE_LINK_LIBRARIES OpenCV::imgproc)
