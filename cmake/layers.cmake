# Each layer of the game compiles against an include root of its own, made at configure time in
# the build folder: links to the source folders that the layer may see (its own and those of
# the layers below), and nothing else. A header of a higher layer is then simply not found.

# kelvaro_layer(TARGET FOLDER...): TARGET sees FOLDER... (paths from the source root) and hands
# them on to whatever links it.
function(kelvaro_layer target)
  set(root ${CMAKE_BINARY_DIR}/layers/${target})
  foreach(folder IN LISTS ARGN)
    if(NOT IS_DIRECTORY ${CMAKE_SOURCE_DIR}/${folder})
      message(FATAL_ERROR "${target} sees ${folder}, which is no folder of the source")
    endif()
    # A folder inside another that the layer sees whole comes with it.
    set(inside_another FALSE)
    foreach(other IN LISTS ARGN)
      string(FIND "${folder}" "${other}/" at)
      if(at EQUAL 0)
        set(inside_another TRUE)
      endif()
    endforeach()
    if(inside_another)
      continue()
    endif()
    get_filename_component(parent ${root}/${folder} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    if(NOT EXISTS ${root}/${folder})
      file(CREATE_LINK ${CMAKE_SOURCE_DIR}/${folder} ${root}/${folder} SYMBOLIC)
    endif()
  endforeach()
  target_include_directories(${target} PUBLIC ${root})
endfunction()

# kelvaro_game_layer(TARGET BELOW LOWER [SEES FOLDER...]): a layer of the game itself, standing on
# LOWER, compiled as every game layer is.
function(kelvaro_game_layer target)
  cmake_parse_arguments(PARSE_ARGV 1 layer "" "BELOW" "SEES")
  if(layer_SEES)
    kelvaro_layer(${target} ${layer_SEES})
  endif()
  target_link_libraries(${target} PUBLIC ${layer_BELOW})
  # No fused multiply-adds where a machine has them: every build rounds each step the same.
  target_compile_options(${target} PRIVATE -ffp-contract=off)
endfunction()
