# playlist.dll: the plug-in. Everything but the entry points goes into a static library, so
# that tests can reach the parts the host never calls directly.
if(NOT TARGET roDivuzi OR NOT TARGET ZIRozo)
  message(STATUS "playlist.dll needs roDivuzi and ZIRozo; not built")
  return()
endif()

# Subsystems with a CMakeLists.txt of their own (tree, view, dialogs, formats, system) are
# static libraries already; the rest is globbed here.
file(GLOB_RECURSE playlist_plugin_sources CONFIGURE_DEPENDS
  ${CMAKE_CURRENT_LIST_DIR}/core/*.cpp
  ${CMAKE_CURRENT_LIST_DIR}/window/*.cpp)
list(REMOVE_ITEM playlist_plugin_sources ${CMAKE_CURRENT_LIST_DIR}/core/PluginEntry.cpp)

add_library(playlist_plugin STATIC ${playlist_plugin_sources})
target_include_directories(playlist_plugin PUBLIC ${CMAKE_CURRENT_LIST_DIR} ${CMAKE_CURRENT_LIST_DIR}/res)
target_link_libraries(playlist_plugin PUBLIC base roDivuzi ZIRozo
  user32 gdi32 comctl32 comdlg32 shell32 ole32 oleaut32 advapi32 shlwapi version)
foreach(lib playlist_tree playlist_view playlist_dialogs playlist_formats playlist_archive playlist_system)
  if(TARGET ${lib})
    target_link_libraries(playlist_plugin PUBLIC ${lib})
  endif()
endforeach()

add_library(playlist SHARED ${CMAKE_CURRENT_LIST_DIR}/core/PluginEntry.cpp ${CMAKE_CURRENT_LIST_DIR}/res/playlist.rc)
target_compile_definitions(playlist PRIVATE PLAYLIST_BUILD)
target_include_directories(playlist PUBLIC ${CMAKE_CURRENT_LIST_DIR}/core)
target_link_libraries(playlist PRIVATE playlist_plugin)
