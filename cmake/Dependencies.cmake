# The Debian packages that scripts/install-deps installs; each is looked up once here.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(SQLite3 REQUIRED)
find_package(PostgreSQL REQUIRED)
find_package(LibXml2 REQUIRED)
find_package(LibXslt REQUIRED)
find_package(CURL REQUIRED)
find_package(OpenSSL REQUIRED)
# Header-only: Beast and Asio, the web host's HTTP layer.
find_package(Boost 1.74 REQUIRED)
# ICU: the character break rules the editing keys step by.
pkg_check_modules(ICU REQUIRED IMPORTED_TARGET icu-uc)
pkg_check_modules(HUNSPELL QUIET IMPORTED_TARGET hunspell)
# The X display's own connection, for the keys the windows take from its events.
pkg_check_modules(XCB QUIET IMPORTED_TARGET xcb)
pkg_check_modules(XAPIAN REQUIRED IMPORTED_TARGET xapian-core)
# The web host's memory allocator: many threads allocating small strings per request.
pkg_check_modules(JEMALLOC REQUIRED IMPORTED_TARGET jemalloc)
find_path(HTTPLIB_INCLUDE_DIR httplib.h)
if(HTTPLIB_INCLUDE_DIR)
  add_library(httplib_header INTERFACE)
  target_include_directories(httplib_header INTERFACE ${HTTPLIB_INCLUDE_DIR})
  target_link_libraries(httplib_header INTERFACE Threads::Threads OpenSSL::SSL OpenSSL::Crypto)
  # Debian ships the split build: declarations in the header, the code in libcpp-httplib, whose
  # feature switches (OpenSSL, zlib, brotli) the header must see exactly as the library was built.
  pkg_check_modules(HTTPLIB QUIET IMPORTED_TARGET cpp-httplib)
  if(TARGET PkgConfig::HTTPLIB)
    target_link_libraries(httplib_header INTERFACE PkgConfig::HTTPLIB)
  endif()
endif()
# Qt 6 Widgets for the programs' windows; the views build only where it is found.
find_package(Qt6 QUIET COMPONENTS Widgets Test)
# Qt WebEngine for the editing view of the document model; it builds only where it is found.
find_package(Qt6 QUIET COMPONENTS WebEngineWidgets)
if(VORPIX_BUILD_TESTS)
  # Serving needs no tests: without GoogleTest (scripts/install-deps --serve) they are left out.
  find_package(GTest)
  if(GTest_FOUND)
    include(GoogleTest)
  else()
    message(STATUS "GoogleTest is not installed: the tests are not built (scripts/install-deps installs it)")
    set(VORPIX_BUILD_TESTS OFF)
  endif()
endif()
if(VORPIX_BUILD_BENCH)
  find_package(benchmark QUIET)
endif()
