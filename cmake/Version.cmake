# The product has one version number: the project's (CMakeLists.txt). From it come every module's
# version resource (version/ModuleVersion.rc), the version text the plug-in's registry record and
# the file properties show, and the names of the release files.
#
# The text is the one the plug-in writes into its record: the minor number takes two digits
# when it is above 0 ("1.02.0.7"), otherwise the four numbers are written plainly.
foreach(part MAJOR MINOR PATCH TWEAK)
  if(NOT PROJECT_VERSION_${part})
    set(PROJECT_VERSION_${part} 0)
  endif()
endforeach()
set(MAVRIN_VERSION ${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH}.${PROJECT_VERSION_TWEAK})
set(_minor ${PROJECT_VERSION_MINOR})
if(_minor GREATER 0 AND _minor LESS 10)
  set(_minor 0${_minor})
endif()
set(MAVRIN_VERSION_TEXT ${PROJECT_VERSION_MAJOR}.${_minor}.${PROJECT_VERSION_PATCH}.${PROJECT_VERSION_TWEAK})

configure_file(${CMAKE_CURRENT_LIST_DIR}/version/MavrinVersion.h.in ${CMAKE_BINARY_DIR}/generated/MavrinVersion.h @ONLY)
# Every target, resource scripts included, finds MavrinVersion.h and ModuleVersion.rc.
include_directories(${CMAKE_BINARY_DIR}/generated ${CMAKE_CURRENT_LIST_DIR}/version)
