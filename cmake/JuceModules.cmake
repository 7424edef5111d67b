# JUCE modules are INTERFACE targets whose sources compile into each consumer.
# They are compiled exactly once, into plexa_juce; everything else links it and
# only sees the include paths and definitions re-exported below.
set(PLEXA_JUCE_MODULES
    juce_core juce_events juce_data_structures juce_audio_basics juce_audio_devices juce_cryptography)
if(PLEXA_BUILD_APP)
    list(APPEND PLEXA_JUCE_MODULES juce_graphics juce_gui_basics)
endif()

add_library(plexa_juce STATIC)
set_target_properties(plexa_juce PROPERTIES POSITION_INDEPENDENT_CODE ON)

foreach(module IN LISTS PLEXA_JUCE_MODULES)
    target_link_libraries(plexa_juce PRIVATE juce::${module})
    target_include_directories(plexa_juce SYSTEM INTERFACE
        $<TARGET_PROPERTY:juce::${module},INTERFACE_INCLUDE_DIRECTORIES>)
    target_compile_definitions(plexa_juce INTERFACE
        $<TARGET_PROPERTY:juce::${module},INTERFACE_COMPILE_DEFINITIONS>)
endforeach()

target_link_libraries(plexa_juce PRIVATE juce::juce_recommended_config_flags)

set(PLEXA_JUCE_DEFINITIONS
    JUCE_GLOBAL_MODULE_SETTINGS_INCLUDED=1
    JUCE_STANDALONE_APPLICATION=1
    JUCE_MODAL_LOOPS_PERMITTED=1
    JUCE_WEB_BROWSER=0
    JUCE_USE_CURL=1
    JUCE_LOAD_CURL_SYMBOLS_LAZILY=0
    JUCE_DISPLAY_SPLASH_SCREEN=0
    JUCE_REPORT_APP_USAGE=0
    JUCE_APPLICATION_NAME_STRING="Velkoran Plexa Studio"
    JUCE_APPLICATION_VERSION_STRING="${PROJECT_VERSION}")
target_compile_definitions(plexa_juce PUBLIC ${PLEXA_JUCE_DEFINITIONS})

if(PLEXA_BUILD_APP)
    target_link_libraries(plexa_juce PUBLIC juce::pkgconfig_JUCE_IMG_LINUX_DEPS)
endif()
target_link_libraries(plexa_juce PUBLIC juce::pkgconfig_JUCE_CURL_LINUX_DEPS)

find_package(Threads REQUIRED)
target_link_libraries(plexa_juce PUBLIC Threads::Threads ${CMAKE_DL_LIBS})

# JUCE 7.0.5's JSON reader multiplies a long integer literal past the 64-bit range,
# a signed overflow inside the framework. The sanitizer builds stop at the first
# report, so that one check is left out of the framework's code; ours keeps it.
if(PLEXA_FUZZ OR PLEXA_SANITIZE STREQUAL "address")
    target_compile_options(plexa_juce PRIVATE -fno-sanitize=signed-integer-overflow)
endif()
