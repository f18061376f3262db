# One configuration target that every target of ours links: standard, warnings, Qt defines.
add_library(kobaltrine_options INTERFACE)
target_compile_features(kobaltrine_options INTERFACE cxx_std_20)
set(CMAKE_CXX_EXTENSIONS OFF)
target_compile_options(kobaltrine_options INTERFACE -Wall -Wextra)
if(KOB_WERROR)
  target_compile_options(kobaltrine_options INTERFACE -Werror)
  # GCC 12 at -O3 reports overlaps and overflows inside the standard library's inlined string
  # and vector code that cannot happen; in a Release build they stay warnings.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_GREATER_EQUAL 12)
    target_compile_options(kobaltrine_options INTERFACE
      $<$<CONFIG:Release>:-Wno-error=restrict;-Wno-error=stringop-overflow;-Wno-error=stringop-overread;-Wno-error=array-bounds>)
  endif()
endif()
target_compile_definitions(kobaltrine_options INTERFACE
  QT_NO_CAST_FROM_BYTEARRAY QT_NO_URL_CAST_FROM_STRING QT_USE_QSTRINGBUILDER
  QT_NO_FOREACH QT_NO_KEYWORDS)
target_include_directories(kobaltrine_options INTERFACE ${PROJECT_SOURCE_DIR}/src)

if(KOB_FUZZ)
  target_compile_options(kobaltrine_options INTERFACE -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all -g)
  target_link_options(kobaltrine_options INTERFACE -fsanitize=address,undefined)
endif()
