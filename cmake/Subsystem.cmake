# plexa_subsystem(<name> [DEPENDS <targets>...])
# Every .cpp of the calling folder becomes an object library plexa_<name>;
# the repository root is the include root ("notation/Chord.h").
function(plexa_subsystem name)
    cmake_parse_arguments(ARG "" "" "DEPENDS" ${ARGN})
    file(GLOB sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
    file(GLOB headers CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.h")
    add_library(plexa_${name} OBJECT ${sources} ${headers})
    target_include_directories(plexa_${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(plexa_${name} PUBLIC plexa_juce ${ARG_DEPENDS})
    target_compile_options(plexa_${name} PRIVATE -Wall -Wextra)
endfunction()
