# -DVOSTREL_SANITIZE=address,undefined or =thread (see CMakePresets.json).
set(VOSTREL_SANITIZE "" CACHE STRING "Sanitizers to build with (e.g. address,undefined or thread)")
if(VOSTREL_SANITIZE)
  add_compile_options(-fsanitize=${VOSTREL_SANITIZE} -fno-omit-frame-pointer)
  add_link_options(-fsanitize=${VOSTREL_SANITIZE})
endif()

# What the tests run with under the leak checker (tests/CMakeLists.txt): the system libraries'
# own leaks are suppressed by name (tests/asan_suppressions.txt), and Mesa's software driver
# and its EGL loader are preloaded so that they stay mapped until the leak check: a driver
# unloaded at shut-down leaves its allocations without a library name to be told apart by.
set(VOSTREL_SANITIZER_TEST_ENV "")
# A sanitizer build's game runs several times slower than the default build's (the whole
# road, four and a half thousand frames, took about half an hour under the thread checker on a
# busy machine): a game run in a test counts as hung after an hour (tests/app/game_run.h),
# and a test that starts the game fails after two (test_suites.cmake), a suite of unit tests
# after one (the debug overlay's drawing suite took over ten minutes under the thread checker
# on a busy machine); the default build keeps its ten and twenty-five minutes.
if(VOSTREL_SANITIZE)
  list(APPEND VOSTREL_SANITIZER_TEST_ENV "VOSTREL_RUN_TIME_LIMIT=3600")
  set(VOSTREL_RUN_TEST_TIME_LIMIT 7200)
  set(VOSTREL_SUITE_TEST_TIME_LIMIT 3600)
endif()
if(VOSTREL_SANITIZE MATCHES "address")
  list(APPEND VOSTREL_SANITIZER_TEST_ENV
       "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/asan_suppressions.txt:print_suppressions=0")
  # GTK's accessibility bridge stays unloaded in the tests: where no session bus is found it
  # gives up and leaks the two bus names it had copied. Its leak cannot be suppressed by name:
  # the stack the leak checker keeps ends in glib's g_malloc, built without frame pointers, and
  # a suppression of g_malloc would hide the engine's own glib allocations too.
  list(APPEND VOSTREL_SANITIZER_TEST_ENV "NO_AT_BRIDGE=1")
endif()
# The software GL driver and its EGL loader are preloaded under both checkers. The leak
# checker needs them mapped until its check (above); the thread checker is told to ignore
# what the driver's own code does through the intercepted calls (tests/tsan_suppressions.txt),
# which it can only while the driver stays loaded, and a driver unloaded at shut-down ends
# the program with an error of the checker's.
if(VOSTREL_SANITIZE MATCHES "address|thread")
  find_file(VOSTREL_SOFTWARE_GL_DRIVER swrast_dri.so
            PATHS /usr/lib/${CMAKE_LIBRARY_ARCHITECTURE}/dri /usr/lib/dri NO_DEFAULT_PATH)
  find_library(VOSTREL_EGL_MESA NAMES libEGL_mesa.so.0 EGL_mesa)
  find_library(VOSTREL_EGL NAMES libEGL.so.1 EGL)
  set(preload "")
  foreach(library VOSTREL_SOFTWARE_GL_DRIVER VOSTREL_EGL_MESA VOSTREL_EGL)
    if(${library})
      list(APPEND preload "${${library}}")
    endif()
  endforeach()
  if(preload)
    list(JOIN preload ":" preload)
    list(APPEND VOSTREL_SANITIZER_TEST_ENV "LD_PRELOAD=${preload}")
    # The preloaded libraries come before the address checker's runtime in the load order.
    if(VOSTREL_SANITIZE MATCHES "address")
      list(APPEND VOSTREL_SANITIZER_TEST_ENV "ASAN_OPTIONS=verify_asan_link_order=0")
    endif()
  endif()
endif()
