# One sanitizer for every target of the build, JUCE included, so that
# instrumented and plain code never mix. Undefined behaviour aborts at its
# first report: a recoverable report is printed and the run still passes.
if(PLEXA_SANITIZE STREQUAL "thread")
    add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
    add_link_options(-fsanitize=thread)
elseif(PLEXA_SANITIZE STREQUAL "address")
    add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
    add_link_options(-fsanitize=address,undefined -fno-sanitize-recover=all)
elseif(NOT PLEXA_SANITIZE STREQUAL "")
    message(FATAL_ERROR "PLEXA_SANITIZE must be thread, address or empty")
endif()

if(PLEXA_FUZZ)
    if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
        message(FATAL_ERROR "PLEXA_FUZZ needs clang")
    endif()
    # Everything is instrumented for coverage; only the fuzz executables get the libFuzzer main.
    add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
    add_link_options(-fsanitize=address,undefined -fno-sanitize-recover=all)
endif()
