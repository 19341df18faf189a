#pragma once
// A test suite whose tests share the loaded SPICE test sky of the catalogue
// fixtures (on the Ruma host's clock), loaded once before the suite's first
// test and unloaded after its last.

#include <gtest/gtest.h>

#include <memory>

#include "CatalogFixtures.hpp"

namespace CatalogFixtures {

template <typename Base = ::testing::Test> class WithLoadedSky : public Base {
  protected:
    static void SetUpTestSuite() { setup() = std::make_unique<Spice::SpiceSetup>(loadedSetup()); }
    static void TearDownTestSuite() {
        setup()->unload();
        setup().reset();
    }
    static std::unique_ptr<Spice::SpiceSetup>& setup() {
        static std::unique_ptr<Spice::SpiceSetup> loaded;
        return loaded;
    }
};

} // namespace CatalogFixtures
