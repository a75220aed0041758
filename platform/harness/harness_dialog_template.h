// Dialog templates for tests and benchmarks: the layer's template builder.
#pragma once
#include "platform/user_dialog_builder.h"

using HarnessTemplate = DialogTemplateBuilder;
