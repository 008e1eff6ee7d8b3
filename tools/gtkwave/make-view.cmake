# make-view.cmake - writes the GTKWave view file of the door lock's waveforms
# from the registry of the shared state (sim/registry.cpp), so that every
# variable the waveform writer dumps is in the view, with nothing to list by
# hand: a new shared variable shows in the view as it shows in the dump.
#
#   cmake -DREGISTRY=sim/registry.cpp -DOUTPUT=doorlock.gtkw -P tools/gtkwave/make-view.cmake
#
# The build runs it (target doorlock_gtkwave_view); a test compares the view
# with the scopes and variables of a real dump.
#
# Read from each row of the registry's table of variables: the name, the
# kind, the group (its scope in the dump: SHOWN_INPUTS is doorlock.inputs),
# the name of level 0 and the note. The groups come in the order of the
# table, which is the dump's. A level is drawn as one wire labelled with
# what its 0 means, a code by name through the translate file
# tools/gtkwave/states.txt, a timer stamp as a signed number, any other
# value as a number. A row of variables with one note is a closed sub-group
# under that note; a single variable's note goes into its label.
cmake_minimum_required(VERSION 3.16)

if(NOT REGISTRY OR NOT OUTPUT)
  message(FATAL_ERROR "usage: cmake -DREGISTRY=sim/registry.cpp -DOUTPUT=FILE -P make-view.cmake")
endif()

file(STRINGS "${REGISTRY}" lines)
set(string_re "\"([^\"]*)\"")
set(value_re "(nullptr|\"[^\"]*\"|[A-Z_][A-Z0-9_]*)")
set(row_re "^ *\\{\"([^\"]+)\", &[^,]+, (SHARED_[A-Z]+), (SHOWN_[A-Z]+), ${value_re}, ${value_re}, ${value_re}\\},")

# Named strings of the file (const char NAME[] = "...";), which a row may use.
set(named_strings)
foreach(line IN LISTS lines)
  if(line MATCHES "^const char ([A-Z_][A-Z0-9_]*)\\[\\] = ${string_re};")
    set(named_${CMAKE_MATCH_1} "${CMAKE_MATCH_2}")
    list(APPEND named_strings ${CMAKE_MATCH_1})
  endif()
endforeach()

# The text of a value of a row: a string, a named string, or empty for nullptr.
function(row_text value out)
  if(value STREQUAL "nullptr")
    set(${out} "" PARENT_SCOPE)
  elseif(value MATCHES "^${string_re}$")
    set(${out} "${CMAKE_MATCH_1}" PARENT_SCOPE)
  elseif(value IN_LIST named_strings)
    set(${out} "${named_${value}}" PARENT_SCOPE)
  else()
    message(FATAL_ERROR "${REGISTRY}: '${value}' in the table of variables is no string of that file")
  endif()
endfunction()

set(names)
foreach(line IN LISTS lines)
  if(line MATCHES "^ *\\{\"[^\"]+\", &")
    if(NOT line MATCHES "${row_re}")
      message(FATAL_ERROR "${REGISTRY}: a row of the table of variables this script cannot read:\n${line}")
    endif()
    set(name "${CMAKE_MATCH_1}")
    set(kind_${name} "${CMAKE_MATCH_2}")
    set(group_${name} "${CMAKE_MATCH_3}")
    row_text("${CMAKE_MATCH_4}" level0)
    row_text("${CMAKE_MATCH_6}" note)
    string(TOLOWER "${level0}" level0)
    set(level0_${name} "${level0}")
    set(note_${name} "${note}")
    list(APPEND names "${name}")
  endif()
endforeach()
if(NOT names)
  message(FATAL_ERROR "${REGISTRY}: no table of variables found")
endif()

# GTKWave's trace flags (hexadecimal): a group's begin and its end, and a
# closed group's; a level in binary, a number in decimal, a timer stamp as a
# signed decimal, a code in decimal translated by a filter file.
set(GROUP_BEGIN 800200)
set(GROUP_END 1000200)
set(CLOSED_GROUP_BEGIN c00200)
set(CLOSED_GROUP_END 1401200)
set(BINARY 28)
set(DECIMAL 24)
set(SIGNED 424)
set(TRANSLATED 2024)

set(text "[*]
[*] doorlock: the door lock's signals, grouped, with the states by name.
[*] Made by the build from the registry of the shared state
[*] (tools/gtkwave/make-view.cmake); open a dump with it from the
[*] repository's top folder, where the state names are read from
[*] tools/gtkwave/states.txt: gtkwave dump.vcd build/doorlock.gtkw
[*]
[timestart] 0
[size] 1400 720
[pos] -1 -1
*-10.500000 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1
[sst_width] 1
[signals_width] 260
[sst_expanded] 0
[sst_vpaned_height] 120
@200
-levels as stored: 0 = on / clicked / sensed / closed
")

set(open_group "")    # the scope of the group open now
set(open_subgroup "") # the note of the sub-group open now
set(flags "")         # the flags in force
macro(set_flags value)
  if(NOT flags STREQUAL "${value}")
    string(APPEND text "@${value}\n")
    set(flags "${value}")
  endif()
endmacro()
macro(close_subgroup)
  if(NOT open_subgroup STREQUAL "")
    set_flags(${CLOSED_GROUP_END})
    string(APPEND text "-${open_subgroup}\n")
    set(open_subgroup "")
  endif()
endmacro()
macro(close_group)
  close_subgroup()
  if(NOT open_group STREQUAL "")
    set_flags(${GROUP_END})
    string(APPEND text "-${open_group}\n")
    set(open_group "")
  endif()
endmacro()

list(LENGTH names count)
math(EXPR last "${count} - 1")
foreach(i RANGE ${last})
  list(GET names ${i} name)
  if(group_${name} STREQUAL "SHOWN_NOWHERE")
    continue()
  endif()
  string(REGEX REPLACE "^SHOWN_" "" scope "${group_${name}}")
  string(TOLOWER "${scope}" scope)
  if(NOT scope STREQUAL open_group)
    close_group()
    set_flags(${GROUP_BEGIN})
    string(APPEND text "-${scope}\n")
    set(open_group "${scope}")
  endif()

  # A note shared with a neighbour makes a sub-group; a note of its own, a label.
  set(note "${note_${name}}")
  set(shared_note FALSE)
  if(NOT note STREQUAL "")
    foreach(j IN ITEMS ${i}-1 ${i}+1)
      math(EXPR j "${j}")
      if(j GREATER_EQUAL 0 AND j LESS count)
        list(GET names ${j} neighbour)
        if(note_${neighbour} STREQUAL note AND group_${neighbour} STREQUAL group_${name})
          set(shared_note TRUE)
        endif()
      endif()
    endforeach()
  endif()
  if(NOT open_subgroup STREQUAL "" AND NOT (shared_note AND note STREQUAL open_subgroup))
    close_subgroup()
  endif()
  if(shared_note AND open_subgroup STREQUAL "")
    set_flags(${CLOSED_GROUP_BEGIN})
    string(APPEND text "-${note}\n")
    set(open_subgroup "${note}")
  endif()

  set(path "doorlock.${scope}.${name}")
  set(label "${name}")
  if(NOT note STREQUAL "" AND NOT shared_note)
    string(APPEND label " ${note}")
  endif()
  if(kind_${name} STREQUAL "SHARED_LEVEL")
    set_flags(${BINARY})
    if(shared_note)
      string(APPEND text "${path}\n")
    else()
      string(APPEND text "+{${label} (0 = ${level0_${name}})} ${path}\n")
    endif()
  elseif(kind_${name} STREQUAL "SHARED_CODE")
    if(NOT flags STREQUAL "${TRANSLATED}")
      set_flags(${TRANSLATED})
      string(APPEND text "^1 tools/gtkwave/states.txt\n")
    endif()
    string(APPEND text "${path}\n")
  elseif(kind_${name} STREQUAL "SHARED_STAMP")
    set_flags(${SIGNED})
    string(APPEND text "${path}\n")
  else()
    set_flags(${DECIMAL})
    string(APPEND text "${path}\n")
  endif()
endforeach()
close_group()
string(APPEND text "[pattern_trace] 1\n[pattern_trace] 0\n")

file(WRITE "${OUTPUT}" "${text}")
