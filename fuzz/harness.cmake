# What the fuzz targets share with the tests that replay their inputs: the harness sources, and
# the link options that route the libraries' allocations and stream opens through the leftover
# tracker (fuzz/support/leftovers.h).
set(DORVANE_FUZZ_DIR ${CMAKE_CURRENT_LIST_DIR})
set(DORVANE_FUZZ_TARGETS read_scene analyze_import fio)

function(dorvane_add_fuzz_harness target)
  target_sources(${target} PRIVATE
    ${DORVANE_FUZZ_DIR}/support/fatal_trap.cpp
    ${DORVANE_FUZZ_DIR}/support/leftovers.cpp
    ${DORVANE_FUZZ_DIR}/support/scratch_dir.cpp
  )
  target_link_libraries(${target} PRIVATE dorvane_import imagecore)
  foreach(symbol malloc calloc realloc free fopen fclose _Znwm _Znam _ZdlPv _ZdaPv _ZdlPvm _ZdaPvm)
    target_link_options(${target} PRIVATE "LINKER:--wrap=${symbol}")
  endforeach()
endfunction()
