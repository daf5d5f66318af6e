// The tests' plug-in table (app_test_plugins.cpp): the entry of this index
// fails to attach; -1 for none.
#pragma once

extern int g_FailingPlugin;
