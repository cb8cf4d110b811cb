# kelvaro_assetgen draws every picture, synthesises every sound effect and renders both music
# tracks; the build runs it whenever its sources change, packs the pictures and effects into
# zelvor.dat with kelvaro_archive and puts the music and the program's icon beside the program.
find_package(PkgConfig REQUIRED)
pkg_check_modules(KELVARO_ASSETGEN_LIBS REQUIRED IMPORTED_TARGET pangocairo cairo fluidsynth)

file(GLOB KELVARO_ASSETGEN_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/assetgen/*.cpp)
add_executable(kelvaro_assetgen ${KELVARO_ASSETGEN_SOURCES})
target_include_directories(kelvaro_assetgen PRIVATE ${CMAKE_SOURCE_DIR})
target_link_libraries(kelvaro_assetgen PRIVATE PkgConfig::KELVARO_ASSETGEN_LIBS)
# The generator runs in every fresh build: always optimised, and without the sanitizers, whose
# leak checker would also trip over the font and synthesiser libraries' caches.
foreach(property COMPILE_OPTIONS LINK_OPTIONS)
  get_target_property(options kelvaro_assetgen ${property})
  if(options)
    list(FILTER options EXCLUDE REGEX "sanitize")
    set_target_properties(kelvaro_assetgen PROPERTIES ${property} "${options}")
  endif()
endforeach()
target_compile_options(kelvaro_assetgen PRIVATE -O2)

set(KELVARO_ASSET_DIR ${CMAKE_BINARY_DIR}/assets)
# The file names of a manifest's lines MACRO(..."name"...) into VARIABLE: `pattern` matches a
# whole line and captures the name; a line that starts with MACRO( but does not match stops
# the build rather than leaving a file out.
function(kelvaro_read_manifest manifest macro pattern variable)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${manifest})
  file(STRINGS ${manifest} lines REGEX "^[ \t]*${macro}[ \t]*\\(")
  set(names)
  foreach(line ${lines})
    if(NOT line MATCHES "^${macro}\\(${pattern}")
      message(FATAL_ERROR "${manifest}: cannot read the line: ${line}")
    endif()
    list(APPEND names ${CMAKE_MATCH_1})
  endforeach()
  if(NOT names)
    message(FATAL_ERROR "${manifest}: no ${macro} lines")
  endif()
  set(${variable} ${names} PARENT_SCOPE)
endfunction()
# The pictures of app/picture_manifest.h; the effects of audio/effect_manifest.h (whose copies
# load a file of these).
kelvaro_read_manifest(${CMAKE_SOURCE_DIR}/app/picture_manifest.h KELVARO_PICTURE
                      "\"([a-z0-9_]+)\", *(FirstScreen|Later)\\)$" KELVARO_PICTURES)
kelvaro_read_manifest(${CMAKE_SOURCE_DIR}/audio/effect_manifest.h KELVARO_EFFECT
                      "[A-Za-z0-9_]+, *\"([a-z0-9_]+)\", *[0-9]+, *[0-9]+, *[0-9.]+\\)$"
                      KELVARO_EFFECTS)
list(TRANSFORM KELVARO_PICTURES PREPEND ${KELVARO_ASSET_DIR}/zelvor/ OUTPUT_VARIABLE picture_files)
list(TRANSFORM picture_files APPEND .tga)
list(TRANSFORM KELVARO_EFFECTS PREPEND ${KELVARO_ASSET_DIR}/zelvor/ OUTPUT_VARIABLE effect_files)
list(TRANSFORM effect_files APPEND .wav)

# Three groups, so a two-core build makes them side by side.
add_custom_command(OUTPUT ${picture_files}
  COMMAND kelvaro_assetgen pictures ${KELVARO_ASSET_DIR}
  DEPENDS kelvaro_assetgen
  COMMENT "Drawing the game's pictures")
add_custom_command(OUTPUT ${effect_files}
  COMMAND kelvaro_assetgen effects ${KELVARO_ASSET_DIR}
  DEPENDS kelvaro_assetgen
  COMMENT "Synthesising the sound effects")
add_custom_command(OUTPUT ${KELVARO_ASSET_DIR}/bgm.wav ${KELVARO_ASSET_DIR}/title.wav
  COMMAND kelvaro_assetgen music ${KELVARO_ASSET_DIR}
  DEPENDS kelvaro_assetgen
  COMMENT "Rendering the music")
# The window's icon, the 256-pixel master (`kelvaro_assetgen icon FOLDER SIZE` draws others).
add_custom_command(OUTPUT ${KELVARO_ASSET_DIR}/kelvaro.png
  COMMAND kelvaro_assetgen icon ${KELVARO_ASSET_DIR} 256
  DEPENDS kelvaro_assetgen
  COMMENT "Drawing the icon")

# The desktop icon in the hicolor sizes (ICON_DIR/NxN/kelvaro.png) and as SVG
# (ICON_DIR/scalable/kelvaro.svg); installed, not packed.
set(icon_files)
foreach(size ${KELVARO_ICON_SIZES})
  set(folder ${KELVARO_ICON_DIR}/${size}x${size})
  add_custom_command(OUTPUT ${folder}/kelvaro.png
    COMMAND kelvaro_assetgen icon ${folder} ${size}
    DEPENDS kelvaro_assetgen
    COMMENT "Drawing the ${size} x ${size} icon")
  list(APPEND icon_files ${folder}/kelvaro.png)
endforeach()
add_custom_command(OUTPUT ${KELVARO_ICON_DIR}/scalable/kelvaro.svg
  COMMAND kelvaro_assetgen scalable-icon ${KELVARO_ICON_DIR}/scalable
  DEPENDS kelvaro_assetgen
  COMMENT "Drawing the scalable icon")
list(APPEND icon_files ${KELVARO_ICON_DIR}/scalable/kelvaro.svg)

# The pictures and effects go into the archive; the music streams from plain files.
add_custom_command(OUTPUT ${KELVARO_RUN_DIR}/zelvor.dat
  COMMAND kelvaro_archive pack ${KELVARO_ASSET_DIR}/zelvor ${KELVARO_RUN_DIR}/zelvor.dat
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${KELVARO_RUN_DIR}/zelvor
  DEPENDS ${picture_files} ${effect_files} kelvaro_archive
  COMMENT "Packing zelvor.dat")
add_custom_command(OUTPUT ${KELVARO_RUN_DIR}/bgm.wav ${KELVARO_RUN_DIR}/title.wav
  COMMAND ${CMAKE_COMMAND} -E copy ${KELVARO_ASSET_DIR}/bgm.wav ${KELVARO_ASSET_DIR}/title.wav
          ${KELVARO_RUN_DIR}
  DEPENDS ${KELVARO_ASSET_DIR}/bgm.wav ${KELVARO_ASSET_DIR}/title.wav)
add_custom_command(OUTPUT ${KELVARO_RUN_DIR}/kelvaro.png
  COMMAND ${CMAKE_COMMAND} -E copy ${KELVARO_ASSET_DIR}/kelvaro.png ${KELVARO_RUN_DIR}
  DEPENDS ${KELVARO_ASSET_DIR}/kelvaro.png)

add_custom_target(kelvaro_assets ALL
  DEPENDS ${KELVARO_RUN_DIR}/zelvor.dat ${KELVARO_RUN_DIR}/bgm.wav ${KELVARO_RUN_DIR}/title.wav
          ${KELVARO_RUN_DIR}/kelvaro.png
          ${icon_files})
add_dependencies(kelvaro kelvaro_assets)
