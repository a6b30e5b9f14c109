# The Windows executables' resources: the icon, version information and the manifest (DPI
# awareness, supported systems, UTF-8 as the process code page, common controls for the message
# box). Each executable gets its own resource script made from app/tessarine.rc.in.
enable_language(RC)

set(TESSARINE_ICON ${PROJECT_SOURCE_DIR}/data/icons/tessarine.ico)
set(TESSARINE_MANIFEST ${PROJECT_BINARY_DIR}/tessarine.manifest)
configure_file(${PROJECT_SOURCE_DIR}/app/tessarine.manifest.in ${TESSARINE_MANIFEST} @ONLY)

# The file's name is the target's output name and suffix (tessarine.scr for the screen saver).
function(tessarine_resources target description)
  get_target_property(name ${target} OUTPUT_NAME)
  if(NOT name)
    set(name ${target})
  endif()
  get_target_property(suffix ${target} SUFFIX)
  if(NOT suffix)
    set(suffix ${CMAKE_EXECUTABLE_SUFFIX})
  endif()
  set(TESSARINE_EXE_NAME ${name})
  set(TESSARINE_EXE_FILE ${name}${suffix})
  set(TESSARINE_EXE_DESCRIPTION ${description})
  set(rc ${PROJECT_BINARY_DIR}/${target}.rc)
  configure_file(${PROJECT_SOURCE_DIR}/app/tessarine.rc.in ${rc} @ONLY)
  target_sources(${target} PRIVATE ${rc})
  set_property(SOURCE ${rc} APPEND PROPERTY OBJECT_DEPENDS ${TESSARINE_ICON} ${TESSARINE_MANIFEST})
endfunction()

if(TARGET tessarine)
  tessarine_resources(tessarine "Tessarine")
endif()
if(TARGET tessarine-saver)
  tessarine_resources(tessarine-saver "Tessarine screen saver")
endif()
if(TARGET tessarine-replay)
  tessarine_resources(tessarine-replay "Tessarine without a display, run against a script")
endif()
