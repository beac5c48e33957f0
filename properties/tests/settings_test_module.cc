// A loadable module that stands in for the plug-in's own file when a test places it in a folder.
extern "C" __attribute__((visibility("default"))) int zerna_settings_test_module() { return 1; }
