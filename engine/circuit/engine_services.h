// What the engine calls up through, in one record: the editor fills it when
// it starts (app/simulate). A NULL entry means the default its comment names.
#pragma once

struct Component;

struct EngineServices {
    // The live display's redraw of a part whose state may have changed
    // (NULL: nothing is drawn).
    void (*live_state_redraw)(Component* component);
};

extern EngineServices engine_services;
