# Helpers shared by the layers' build files.

# bramble_layer_library(<target>): what every library of the plug-ins shares. Sources include
# from the repository's root ("host/aeffect.h"); the code goes into shared libraries and is
# hidden there unless exported on purpose.
function(bramble_layer_library target)
    target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
    set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE ON
                                               CXX_VISIBILITY_PRESET hidden
                                               VISIBILITY_INLINES_HIDDEN ON)
endfunction()

# bramble_link_toolkit_backend(<target> memory|x11): the toolkit's back end a program draws and
# shows its frames with. Windows programs have GDI and USER windows. Elsewhere the software
# raster draws and one of two window systems shows it: X11 windows inside the host's (the
# plug-ins), or memory windows driven by calls (the native tests). The back ends are object
# libraries: a program links them itself, since the toolkit core only declares what they define.
function(bramble_link_toolkit_backend target kind)
    if(WIN32)
        target_link_libraries(${target} PRIVATE bramble_toolkit_win32)
    else()
        target_link_libraries(${target} PRIVATE bramble_toolkit_soft bramble_toolkit_${kind})
    endif()
endfunction()

include(${CMAKE_CURRENT_LIST_DIR}/embed_resources.cmake)
