# -DVOSTREL_SANITIZE=address,undefined or =thread (see CMakePresets.json).
set(VOSTREL_SANITIZE "" CACHE STRING "Sanitizers to build with (e.g. address,undefined or thread)")
if(VOSTREL_SANITIZE)
  add_compile_options(-fsanitize=${VOSTREL_SANITIZE} -fno-omit-frame-pointer)
  add_link_options(-fsanitize=${VOSTREL_SANITIZE})
endif()
