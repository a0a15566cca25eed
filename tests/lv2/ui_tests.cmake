# The UI library in-process, as LV2 hosts load it: in windows of a test host on a private X
# server, driven by real input through XTest (native builds: the UI is an X11 one).
if(BRAMBLE_TARGET STREQUAL native AND TARGET x11_test_host)
    add_executable(lv2_ui_test lv2_ui_test.cpp lv2_ui_host.cpp)
    target_include_directories(lv2_ui_test PRIVATE ${PROJECT_SOURCE_DIR}
                                                   ${PROJECT_SOURCE_DIR}/tests/plugin)
    target_compile_definitions(lv2_ui_test PRIVATE
        BRAMBLE_LV2_UI_PATH="$<TARGET_FILE:bramble_lv2_ui>")
    target_link_libraries(lv2_ui_test PRIVATE x11_test_host bramble_engine PkgConfig::LV2 dl
                                              ${BRAMBLE_GTEST})
    add_dependencies(lv2_ui_test bramble_lv2_bundle)
    # A screen wide enough for the UI at twice its size.
    bramble_add_display_test(lv2_ui_test PROGRAM lv2_ui_test ENVIRONMENT XVFB_SCREEN=1600x900x24)
endif()
