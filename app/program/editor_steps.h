// The start-up steps and services the editor itself provides: the top
// line, the circuit-file commands, the run's host and pump. The program's
// main installs them before it starts; tests that drive the start-up with
// steps of their own leave them out.
#pragma once

void startup_use_editor();
