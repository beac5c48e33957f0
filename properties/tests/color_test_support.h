// Shared by the colour combo tests: the test program carries the plug-in's resource script, so the
// program's own module is the resource module the colour names and template 101 come from.
#pragma once

#include <gtest/gtest.h>

#include <afxwin.h>

#include "res/resource.h"
#include "win/automation.h"

class PluginResourcesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    zwin::reset_automation();
    zwin::set_message_box_echo(false);
    AfxSetResourceHandle(GetModuleHandleW(nullptr));
  }
  void TearDown() override {
    for (HWND h : zwin::top_level_windows()) DestroyWindow(h);
    AfxSetResourceHandle(nullptr);
    zwin::set_display(zwin::Display::true_color);
    zwin::reset_automation();
  }
};
