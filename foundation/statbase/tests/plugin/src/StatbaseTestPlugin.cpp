// A minimal library for the loading tests: one exported function with a known answer.
extern "C" __attribute__((visibility("default"))) int AkTestPluginTwicePlusOne(int x) {
    return 2 * x + 1;
}
