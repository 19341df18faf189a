# Every third-party library Corvale links, found once for all modules.
# The packages come from scripts/setup.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(nlohmann_json 3 REQUIRED)
pkg_check_modules(PLIST REQUIRED IMPORTED_TARGET libplist-2.0)
find_package(SQLiteCpp REQUIRED)
find_package(ICU 72 REQUIRED COMPONENTS uc i18n)
find_package(TBB REQUIRED)
# The programs that build spectra, extract housekeeping and save documents on
# every core allocate through oneTBB's scalable allocator: glibc's arenas
# serialise those threads on heap growth and hand large blocks back to the
# system between runs. The sanitizers bring their own allocator, so their
# builds keep it.
function(corvale_use_scalable_allocator target)
  if(NOT CORVALE_SANITIZE AND NOT CORVALE_SANITIZE_THREAD)
    target_link_libraries(${target} PRIVATE -Wl,--no-as-needed TBB::tbbmalloc_proxy -Wl,--as-needed)
  endif()
endfunction()
find_package(fmt REQUIRED)
find_package(spdlog REQUIRED)
find_package(CLI11 REQUIRED)
find_package(pugixml REQUIRED)
find_package(Eigen3 3.4 REQUIRED NO_MODULE)
find_package(Boost REQUIRED)
pkg_check_modules(FFTW3 REQUIRED IMPORTED_TARGET fftw3)
pkg_check_modules(CERF REQUIRED IMPORTED_TARGET libcerf)
find_package(ZLIB REQUIRED)
pkg_check_modules(LZ4 REQUIRED IMPORTED_TARGET liblz4)
find_package(LibLZMA REQUIRED)
if(CORVALE_BUILD_APP)
  # The application and its Qt modules (view kit, plots); nothing below them sees Qt.
  find_package(Qt6 6.4 REQUIRED COMPONENTS Widgets PrintSupport Test Concurrent Network DBus)
  find_package(QCustomPlotQt6 REQUIRED)
endif()
if(CORVALE_BUILD_TESTS OR CORVALE_BUILD_BENCHMARKS)
  # MINPACK: the reference the curve fitter is checked and timed against.
  pkg_check_modules(CMINPACK REQUIRED IMPORTED_TARGET cminpack)
endif()
if(CORVALE_BUILD_TESTS)
  find_package(GTest REQUIRED)
  include(GoogleTest)
endif()
if(CORVALE_BUILD_BENCHMARKS)
  find_package(benchmark REQUIRED)
endif()
