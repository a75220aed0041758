// Keeps the platform libraries non-empty while the layer grows; holds the
// build's description of itself.
extern "C" const char vyr_platform_build[] = "wvyr32 platform layer";
