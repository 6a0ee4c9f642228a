// The display settings of the start-up settings: the screen, device and input values read
// before the main window exists, and the presentation parameters they give.
#pragma once

// Reads "DevType", "Fullscreen", "Vsync", "HWCursor", "ShaderEnable", "PadEnable",
// "WheelEnable", "Fullcolor", "DepthFormat", "DrawMode", "ScreenWidth", "ScreenHeight",
// "RefreshRate", "FieldReduce" and "CharReduce"; queries the device type; sets the windowed
// flag, presentation interval and screen size of the presentation parameters, keeps
// "HWCursor" only with colour-cursor support and "ShaderEnable" only with pixel shader 2.0,
// then applies the formats (ApplyPresentSettings). Needs the Direct3D application object.
void LoadDisplaySettings();

// Back-buffer and depth formats, full-screen refresh rate, presentation interval and
// multisampling of the presentation parameters from the settings and the device facts.
// Returns the result of the last device check.
long ApplyPresentSettings();
