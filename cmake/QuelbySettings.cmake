# One interface target carries every compile setting of our own code.
add_library(quelby_settings INTERFACE)
target_compile_features(quelby_settings INTERFACE cxx_std_20)
set(CMAKE_CXX_EXTENSIONS OFF)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
target_compile_options(quelby_settings INTERFACE
  -Wall -Wextra -Wold-style-cast -Wnon-virtual-dtor -Woverloaded-virtual)
target_compile_definitions(quelby_settings INTERFACE
  QT_NO_CAST_FROM_ASCII
  QT_NO_NARROWING_CONVERSIONS_IN_CONNECT
  $<$<CONFIG:Debug>:QUELBY_DEV_BUILD>)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  target_compile_options(quelby_settings INTERFACE -fcoroutines)
endif()

set(QUELBY_SANITIZE "" CACHE STRING "Sanitizers to build with, e.g. address,undefined")
if(QUELBY_SANITIZE)
  target_compile_options(quelby_settings INTERFACE -fsanitize=${QUELBY_SANITIZE} -fno-omit-frame-pointer)
  target_link_options(quelby_settings INTERFACE -fsanitize=${QUELBY_SANITIZE})
  # Clang 14 cannot compile coroutines under UBSan's function-type check.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang" AND QUELBY_SANITIZE MATCHES "undefined")
    target_compile_options(quelby_settings INTERFACE -fno-sanitize=function)
  endif()
endif()

# Precompiled Qt headers for the big libraries.
function(quelby_precompile target)
  if(QUELBY_PCH)
    target_precompile_headers(${target} PRIVATE ${ARGN})
  endif()
endfunction()

# The test programs of a build from scratch are compiled in batches of up to
# SIZE sources; unity_groups.py packs them so that no two of a batch define
# the same file-local name (nor one that a header under HEADER_DIRS defines
# inline); a source it cannot place is compiled alone, and so is one marked
# "// quelby: build alone".
#   quelby_batch_sources(OUT_VAR SIZE HEADER_DIRS <dirs...> SOURCES <files...>)
# sets OUT_VAR to a list of "<batch>|<file>" entries, batch "alone" for alone.
function(quelby_batch_sources out size)
  cmake_parse_arguments(arg "" "" "HEADER_DIRS;SOURCES" ${ARGN})
  find_package(Python3 REQUIRED COMPONENTS Interpreter)
  execute_process(
    COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/cmake/unity_groups.py
            ${PROJECT_SOURCE_DIR} ${size} ${arg_HEADER_DIRS} -- ${arg_SOURCES}
    OUTPUT_VARIABLE lines OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  string(REGEX REPLACE "(^|\n)([^ \n]+) " "\\1\\2|" lines "${lines}")
  string(REPLACE "\n" ";" lines "${lines}")
  set(${out} ${lines} PARENT_SCOPE)
endfunction()

# A build from scratch runs moc through a wrapper that leaves the include
# paths out (cmake/moc_without_includes.in says why). Called once, after
# every target exists.
function(quelby_moc_without_includes)
  get_target_property(moc Qt6::moc IMPORTED_LOCATION)
  set(QUELBY_MOC ${moc})
  set(wrapper ${CMAKE_BINARY_DIR}/moc_without_includes)
  configure_file(${PROJECT_SOURCE_DIR}/cmake/moc_without_includes.in ${wrapper}
    FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE
    @ONLY)
  set(dirs ${PROJECT_SOURCE_DIR})
  while(dirs)
    list(POP_FRONT dirs dir)
    get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    list(APPEND dirs ${subdirs})
    get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target IN LISTS targets)
      get_target_property(automoc ${target} AUTOMOC)
      if(automoc)
        set_target_properties(${target} PROPERTIES AUTOMOC_EXECUTABLE ${wrapper})
      endif()
    endforeach()
  endwhile()
endfunction()

# Compiles TARGET's own sources in batches of up to SIZE, packed by
# unity_groups.py so that no two sources of a batch define the same
# file-local name; a source it cannot place (one of its names meets one that
# a header under the folder ROOT, or under one of the folders DIRS, defines)
# is compiled alone.
#   quelby_unity_target(TARGET SIZE ROOT [DIRS...])
function(quelby_unity_target target size root)
  get_target_property(sources ${target} SOURCES)
  list(FILTER sources INCLUDE REGEX "\\.cpp$")
  list(TRANSFORM sources PREPEND ${root}/ REGEX "^[^/]")
  quelby_batch_sources(entries ${size} HEADER_DIRS ${root} ${ARGN} SOURCES ${sources})
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
  # In a batch the file-local types of one source sit in a file the
  # compiler takes for a header, and it would warn for each use of them.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
  endif()
  foreach(entry IN LISTS entries)
    string(REPLACE "|" ";" entry "${entry}")
    list(GET entry 0 batch)
    list(GET entry 1 source)
    if(batch STREQUAL "alone")
      set_source_files_properties(${source} TARGET_DIRECTORY ${target} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
    else()
      set_source_files_properties(${source} TARGET_DIRECTORY ${target} PROPERTIES UNITY_GROUP ${batch})
    endif()
  endforeach()
endfunction()
