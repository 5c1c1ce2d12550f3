# Fails when a source includes a header from a folder above its own.
# Ranks, lowest first; a folder may include its own rank or any lower one.
set(ranks
  models:0 helpers:0
  l10n:1 services:1 network:1 db:1 places:1
  stores:2
  sync:3
  providers:4
  orders:5 promotions:5 printer:5
  widget:6
  screens:7 screens_kitchen:7 screens_online:7 screens_courier:7)

function(rank_of folder out)
  set(found -1)
  foreach(entry IN LISTS ranks)
    string(REPLACE ":" ";" pair ${entry})
    list(GET pair 0 name)
    list(GET pair 1 value)
    if(name STREQUAL folder)
      set(found ${value})
    endif()
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

file(GLOB_RECURSE sources RELATIVE ${SRC} ${SRC}/*.h ${SRC}/*.cpp)
set(violations "")
foreach(source IN LISTS sources)
  string(REGEX MATCH "^[^/]+" folder ${source})
  rank_of(${folder} own)
  if(own EQUAL -1)
    continue()
  endif()
  file(STRINGS ${SRC}/${source} includes REGEX "^#include \"[a-z_]+/")
  foreach(line IN LISTS includes)
    string(REGEX REPLACE "^#include \"([a-z_]+)/.*" "\\1" target ${line})
    rank_of(${target} theirs)
    if(theirs GREATER own)
      list(APPEND violations "${source} -> ${target}")
    endif()
  endforeach()
endforeach()
if(violations)
  list(JOIN violations "\n  " text)
  message(FATAL_ERROR "Includes from a lower layer to a higher one:\n  ${text}")
endif()
