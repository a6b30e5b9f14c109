#pragma once

// Which of the Linux program's two hosts the portable layer's calls go to: the native Wayland
// host (true) or the SDL one (false, the default). Chosen once, before the application is
// initialised.
void UseWaylandHost(bool wayland);
