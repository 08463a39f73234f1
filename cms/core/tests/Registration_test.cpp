// Registration_test.cpp - the library's classes created by ProgID in a request's context.
#include <gtest/gtest.h>

#include "cms/core/Registration.h"
#include "cms/testsupport/TestInstallation.h"
#include "platform/com/ComError.h"
#include "platform/com/ObjectRegistry.h"

using namespace vorpix;

class RegistrationTest : public testsupport::InstallationTest {};

TEST_P(RegistrationTest, EveryClassByItsProgId) {
    platform::com::ObjectRegistry registry;
    registerClasses(registry);
    for (const char* name : {"Setup", "HTMLTemplate", "cManager", "Template", "StyleSheet", "BaseTemplate",
                             "Application", "DynMenu", "Newsflash"}) {
        auto object = registry.create(std::string("VORPIX_3_1.") + name);
        ASSERT_TRUE(object) << name;
        EXPECT_EQ(object->typeName(), name);
    }
    platform::asp::ObjectContext::Scope none(nullptr);
    try {
        registry.create("vorpix_3_1.cManager");
        FAIL();
    } catch (const platform::com::ComError& e) {
        EXPECT_EQ(e.number(), 429);  // outside a request
    }
}

VORPIX_DATABASE_TEST_SUITE(RegistrationTest);
