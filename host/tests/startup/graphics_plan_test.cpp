/*
 * Checks plan_graphics, which reads environment variables through a lookup function and decides
 * four things: whether to take the light path, whether to set a renderer, whether to keep GL out
 * of the UI, and what GDK_DEBUG value to set. plan_with feeds it a fixed map, so each test
 * controls the whole environment. By default the plan is light and adds gl-disable, and
 * TAWINDO_GRAPHICS=full turns all of that off. Some user settings keep GL in the UI, and a user's
 * own renderer and debug flags are kept rather than overwritten.
 */
#include "startup/graphics_plan.h"

#include <gtest/gtest.h>

#include <map>

namespace tawindo::startup {
namespace {

GraphicsPlan plan_with(std::map<std::string, std::string> environment) {
  // Names missing from the map answer nullopt, standing for an unset variable.
  return plan_graphics([&](std::string_view name) -> std::optional<std::string> {
    const auto it = environment.find(std::string(name));
    if (it == environment.end()) return std::nullopt;
    return it->second;
  });
}

TEST(GraphicsPlan, LightPathWithoutGlInTheUiByDefault) {
  const auto plan = plan_with({});
  EXPECT_TRUE(plan.light);
  EXPECT_TRUE(plan.set_renderer);
  EXPECT_TRUE(plan.ui_without_gl);
  EXPECT_EQ(plan.gdk_debug, "gl-disable");
}

TEST(GraphicsPlan, FullGraphicsKeepsEverything) {
  const auto plan = plan_with({{"TAWINDO_GRAPHICS", "full"}});
  EXPECT_FALSE(plan.light);
  EXPECT_FALSE(plan.set_renderer);
  EXPECT_FALSE(plan.ui_without_gl);
  EXPECT_FALSE(plan.gdk_debug.has_value());
}

struct KeepGlCase {
  const char* name;
  const char* value;
  bool set_renderer;
};

class GraphicsPlanKeepsUiGl : public testing::TestWithParam<KeepGlCase> {};

// In each case the user asked for GL in the UI, so the UI keeps GL and GDK_DEBUG is left alone;
// only a user-set GSK_RENDERER stops the plan from setting its own renderer.
TEST_P(GraphicsPlanKeepsUiGl, WhenTheUserAskedForIt) {
  const auto plan = plan_with({{GetParam().name, GetParam().value}});
  EXPECT_TRUE(plan.light);
  EXPECT_EQ(plan.set_renderer, GetParam().set_renderer);
  EXPECT_FALSE(plan.ui_without_gl);
  EXPECT_FALSE(plan.gdk_debug.has_value());
}

INSTANTIATE_TEST_SUITE_P(GraphicsPlan, GraphicsPlanKeepsUiGl,
                         testing::Values(KeepGlCase{"TAWINDO_UI_GL", "on", true},
                                         KeepGlCase{"GSK_RENDERER", "ngl", false},
                                         KeepGlCase{"GSK_RENDERER", "gl", false},
                                         KeepGlCase{"__EGL_VENDOR_LIBRARY_FILENAMES",
                                                    "/etc/my-vendor.json", true}));

// cairo is not a GL renderer, so GL is still dropped from the UI even though the user's renderer
// choice is kept.
TEST(GraphicsPlan, UserCairoRendererStillDropsUiGl) {
  const auto plan = plan_with({{"GSK_RENDERER", "cairo"}});
  EXPECT_FALSE(plan.set_renderer);
  EXPECT_TRUE(plan.ui_without_gl);
}

TEST(GraphicsPlan, AddsToTheUsersDebugFlagsOnce) {
  // gdk_debug holds the value to set, or nothing when no change is needed. The flag is appended
  // after a comma to other flags, and a list that already holds it, whether separated by comma or
  // colon, is left as it is.
  EXPECT_EQ(plan_with({{"GDK_DEBUG", "events"}}).gdk_debug, "events,gl-disable");
  EXPECT_FALSE(plan_with({{"GDK_DEBUG", "events:gl-disable"}}).gdk_debug.has_value());
  EXPECT_FALSE(plan_with({{"GDK_DEBUG", "gl-disable"}}).gdk_debug.has_value());
  // A longer word that only begins with the flag is not the flag.
  EXPECT_EQ(plan_with({{"GDK_DEBUG", "gl-disabled"}}).gdk_debug, "gl-disabled,gl-disable");
}

}  // namespace
}  // namespace tawindo::startup
