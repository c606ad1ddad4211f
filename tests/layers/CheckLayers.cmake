# Checks that no include goes up the layer order: cmake -DTOP=<repository> -P CheckLayers.cmake
# Each source file of a layer may include its own layer's headers and those of the layers below;
# the runtime never includes the game. One line per include that goes up, and a failure.
#
cmake_minimum_required(VERSION 3.25)

# The order, from the floor up. Folders joined by '|' stand side by side and do not include each
# other; folders joined by '+' are one library (see runtime/routine/CMakeLists.txt and
# game/board/CMakeLists.txt) and may. A
# layer that does not exist yet keeps its place.
set(RUNTIME_LAYERS "core+routine" tween assets services physics render input ui audio app)
set(GAME_LAYERS base records tables profile platform net "board+cars" ui screens autoplay shell)

# The includes that go up for a reason, as "<file> -> <included header>", each with its reason.
set(EXCEPTIONS
  # The score of a merge (2 x rank + 2) is counted on the board's number ladder, a header of
  # constants; the profile does not link the board library.
  "game/profile/UserQuaroManager.cpp -> game/board/CarNumberLadder.h")

function(rank_of layers name out)
  set(i 0)
  foreach(entry ${layers})
    string(REGEX REPLACE "[|+]" ";" names "${entry}")
    if(name IN_LIST names)
      set(${out} ${i} PARENT_SCOPE)
      string(FIND "${entry}" "+" joined)
      if(joined GREATER -1)
        set(${out}_one_library TRUE PARENT_SCOPE)
      else()
        set(${out}_one_library FALSE PARENT_SCOPE)
      endif()
      return()
    endif()
    math(EXPR i "${i} + 1")
  endforeach()
  set(${out} -1 PARENT_SCOPE)
endfunction()

set(failures 0)
foreach(part runtime game)
  if(part STREQUAL "runtime")
    set(layers ${RUNTIME_LAYERS})
  else()
    set(layers ${GAME_LAYERS})
  endif()
  file(GLOB_RECURSE files RELATIVE ${TOP} ${TOP}/${part}/*.h ${TOP}/${part}/*.cpp)
  foreach(file ${files})
    string(REGEX MATCH "^${part}/([a-z]+)/" _ "${file}")
    set(own ${CMAKE_MATCH_1})
    rank_of("${layers}" "${own}" own_rank)
    if(own_rank EQUAL -1)
      message("${file}: the folder ${part}/${own} is not in the layer order of ${CMAKE_CURRENT_LIST_FILE}")
      math(EXPR failures "${failures} + 1")
      continue()
    endif()
    file(STRINGS ${TOP}/${file} includes REGEX "^#include \"(runtime|game)/")
    foreach(line ${includes})
      string(REGEX MATCH "^#include \"((runtime|game)/([a-z]+)/[^\"]+)\"" _ "${line}")
      set(header ${CMAKE_MATCH_1})
      set(header_part ${CMAKE_MATCH_2})
      set(header_layer ${CMAKE_MATCH_3})
      if("${file} -> ${header}" IN_LIST EXCEPTIONS)
        continue()
      endif()
      if(NOT header_part STREQUAL part)
        if(part STREQUAL "runtime")
          message("${file}: includes ${header}; the runtime does not know the game")
          math(EXPR failures "${failures} + 1")
        endif()
        continue()
      endif()
      if(header_layer STREQUAL own)
        continue()
      endif()
      rank_of("${layers}" "${header_layer}" header_rank)
      if(header_rank EQUAL own_rank AND own_rank_one_library)
        continue()
      endif()
      if(NOT header_rank LESS own_rank)
        message("${file}: includes ${header}, which is not below ${part}/${own}")
        math(EXPR failures "${failures} + 1")
      endif()
    endforeach()
  endforeach()
endforeach()

if(failures GREATER 0)
  message(FATAL_ERROR "${failures} include(s) go up the layer order")
endif()
