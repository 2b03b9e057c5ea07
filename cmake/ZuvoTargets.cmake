# Helpers shared by every layer: warnings, sanitizers, one library per layer and one test binary per layer.

function(zuvo_apply_options target)
  if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wnon-virtual-dtor -Woverloaded-virtual)
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
      # g++ 12 warns on coroutine frames and multiprecision internals without cause.
      target_compile_options(${target} PRIVATE -Wno-maybe-uninitialized -Wno-array-bounds -Wno-stringop-overflow)
    endif()
    if(ZUVO_WERROR)
      target_compile_options(${target} PRIVATE -Werror)
    endif()
  endif()
  if(ZUVO_UNITY_BUILD)
    # Most of a source's compile time is reading Qt, QCoro and Boost; the debug build reads them
    # once for several sources.
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 5)
    # A unit includes each source as if it were a header: g++ then reads every type in a
    # source's anonymous namespace (a test fixture, a helper) as a type of a header's, which it
    # is not.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
      target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
    endif()
  endif()
endfunction()

if(ZUVO_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()
if(ZUVO_FUZZ)
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

# zuvo_add_library(<name> SOURCES ... DEPS ...): one static library per layer.
function(zuvo_add_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
  zuvo_apply_options(${name})
endfunction()

# zuvo_add_test(<layer> SOURCES ... LIBS ...): one GoogleTest binary per layer, labelled with the layer.
function(zuvo_add_test layer)
  cmake_parse_arguments(ARG "" "TIMEOUT" "SOURCES;LIBS" ${ARGN})
  set(target test_${layer})
  add_executable(${target} ${ARG_SOURCES})
  target_link_libraries(${target} PRIVATE zuvo_test_support ${ARG_LIBS})
  zuvo_apply_options(${target})
  # The test sources are glue around the libraries they check; the debug build compiles them
  # unoptimised and several to a unit, since their headers cost more than their code.
  target_compile_options(${target} PRIVATE ${ZUVO_TEST_CXX_FLAGS})
  if(ZUVO_UNITY_BUILD)
    # GoogleTest comes first in every unit, before any source's using-directives can make its
    # `testing` namespace ambiguous.
    set_target_properties(${target} PROPERTIES UNITY_BUILD_BATCH_SIZE 4
      UNITY_BUILD_CODE_BEFORE_INCLUDE "#include <gmock/gmock.h>")
  endif()
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 120)
  endif()
  gtest_discover_tests(${target}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES LABELS ${layer} TIMEOUT ${ARG_TIMEOUT}
               ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()
