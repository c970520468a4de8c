# Disassembles the module and checks that the rasterisers that ask for their rows before drawing
# still hold prefetch instructions. GCC 12 deleted __builtin_prefetch calls in loops whose only
# work they were, silently: the rows of thick strokes and discs went unasked and those presets ran
# up to twice as slow with every test passing. PrefetchLine issues the instruction in a way the
# compiler must keep; this guards it.
# Usage: cmake -DOBJDUMP=... -DMODULE=.../Morvane.so -P check_prefetches.cmake
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/../objdump_lines.cmake)
morvane_objdump_lines(${OBJDUMP} ${MODULE} lines -d -C --no-show-raw-insn)
# Each rasteriser's functions (every depth's instantiation), found by the start of their names.
set(rasterisers "FillCircle" "FillRect" "FillPolygon" "ScanSegment")
set(patterns "<void morvane::FillCircle<" "<void morvane::FillRect<"
             "<void morvane::\\(anonymous namespace\\)::FillPolygon<"
             "<void morvane::\\(anonymous namespace\\)::ScanSegment<")
set(current "")
foreach(line IN LISTS lines)
  if(line MATCHES "^[0-9a-f]+ <")
    set(current "")
    set(index 0)
    foreach(pattern IN LISTS patterns)
      if(line MATCHES "${pattern}")
        list(GET rasterisers ${index} current)
        string(REGEX REPLACE "^[0-9a-f]+ " "" name "${line}")
        set(functions_${current} "${functions_${current}};${name}")
        set(prefetches_${name} 0)
      endif()
      math(EXPR index "${index} + 1")
    endforeach()
  elseif(current AND line MATCHES "prefetch")
    math(EXPR prefetches_${name} "${prefetches_${name}} + 1")
  endif()
endforeach()
set(missing "")
foreach(rasteriser IN LISTS rasterisers)
  if(NOT functions_${rasteriser})
    message(FATAL_ERROR "no function of ${rasteriser} found in ${MODULE}: the check would be vacuous")
  endif()
  foreach(name IN LISTS functions_${rasteriser})
    if(name AND prefetches_${name} EQUAL 0)
      list(APPEND missing "${name}")
    endif()
  endforeach()
endforeach()
if(missing)
  list(JOIN missing "\n" listing)
  message(FATAL_ERROR "rasterisers without a prefetch instruction (compiled away?):\n${listing}")
endif()
message(STATUS "${MODULE}: every rasteriser function asks for its rows")
