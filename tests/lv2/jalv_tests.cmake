# jalv.gtk3 shows the plug-ins' own UI: on a private Xvfb, with a private JACK server on the dummy
# driver, LV2_PATH on the build's bundle folder. Screenshots of jalv's window land in this test
# folder. Not with the sanitizers: jalv would load instrumented libraries without their runtime.
if(NOT BRAMBLE_SANITIZE)
    bramble_add_display_test(lv2_jalv_ui_tests OWN_DISPLAY
        COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/jalv_ui_test.py
                --lv2-path ${BRAMBLE_LV2_DIR}
                --face ${PROJECT_SOURCE_DIR}/resources/bramble_face.png
                --out-dir ${CMAKE_CURRENT_BINARY_DIR})
    set_tests_properties(lv2_jalv_ui_tests PROPERTIES TIMEOUT 300)
endif()
