// Shared set-up of the numbering, building and live-state tests: circuits
// of components and wires built in a workspace area, with kind records whose
// terminal counts are those of the delivered part file, private models, and
// stand-in instruments and subcircuit instances through the numbering hooks.
#pragma once
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <typeinfo>
#include <vector>

#include "app/circuit/component.h"
#include "app/circuit/element.h"
#include "app/models/model_record.h"
#include "app/circuit/terminal.h"
#include "app/wires/wire.h"
#include "engine/circuit/circuit.h"
#include "app/simulate/device_builder.h"
#include "app/simulate/live_state.h"
#include "app/simulate/node_numbering.h"
#include "engine/results/results.h"
#include "engine/analysis/run.h"
#include "engine/circuit/run_state.h"
#include "engine/analysis/sim_host.h"
#include "gprim/area/area.h"
#include "app/circuit/app_services.h"

// Terminals per built-in kind, as in the part terminal file.
inline constexpr int kind_terminal_counts[BUILTIN_KIND_COUNT] = {
    2, 2, 2, 2, 2, 3, 2, 2, 1, 4, 2, 3, 2, 2, 5, 3, 2, 2, 2, 2,
    5, 4, 3, 3, 3, 3, 4, 4, 3, 3, 4, 4, 4, 4, 4, 4, 4, 4, 3};

// A stand-in element class for instruments and subcircuit instances.
inline ElementClass NetTestElement_class = {
    {{&Element_class, element_class_init, sizeof(Element), "NetTestElement", nullptr, nullptr,
      nullptr, nullptr, 0},
     nullptr,
     nullptr,
     nullptr,
     nullptr,
     nullptr,
     nullptr,
     nullptr},
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr};

// What the hooks answer for the stand-in elements.
struct NetTestWorld {
    std::map<Element*, int> instruments;  // element -> instrument index
    struct Macro {
        MacroNumbering numbering{};
        Area* definition = nullptr;
        std::map<int, Element*> contacts;  // pin -> contact element
    };
    std::map<Element*, Macro> macros;
    std::map<Element*, bool> contacts;
    std::map<int, bool> digital_kinds;
};
inline NetTestWorld* net_world = nullptr;

inline void install_net_test_hooks()
{
    net_element_hooks.macro_numbering = [](Element* e) -> MacroNumbering* {
        auto it = net_world->macros.find(e);
        return it == net_world->macros.end() ? nullptr : &it->second.numbering;
    };
    net_element_hooks.macro_definition = [](Element* e) -> Area* {
        auto it = net_world->macros.find(e);
        return it == net_world->macros.end() ? nullptr : it->second.definition;
    };
    net_element_hooks.macro_contact = [](Element* e, int pin) -> Element* {
        auto it = net_world->macros.find(e);
        if (it == net_world->macros.end()) return nullptr;
        auto c = it->second.contacts.find(pin);
        return c == it->second.contacts.end() ? nullptr : c->second;
    };
    net_element_hooks.is_macro_contact = [](Element* e) {
        return net_world->contacts.count(e) ? 1 : 0;
    };
    net_element_hooks.instrument_index = [](Element* e) {
        auto it = net_world->instruments.find(e);
        return it == net_world->instruments.end() ? -1 : it->second;
    };
    net_element_hooks.is_digital_ext_kind = [](int kind) {
        return net_world->digital_kinds.count(kind) ? 1 : 0;
    };
}

class NetlistTest : public ::testing::Test {
protected:
    Area* ws = nullptr;
    std::vector<Area*> definitions;
    PartKind kinds[BUILTIN_KIND_COUNT + 1] = {};
    TermEntry tables[BUILTIN_KIND_COUNT + 1][8] = {};
    NetTestWorld world;
    HeadlessSimHost host;

    void SetUp() override
    {
        SimError = 0;
        SimState = 0;
        pending_breakpoint = -1;
        net_world = &world;
        install_net_test_hooks();
        app_install_services();
        use_headless_host(&host);
        Rect r{0, 0, 1000, 1000};
        ws = a_create(&Area_class, nullptr, &r);
        ASSERT_NE(ws, nullptr);
        for (int k = 0; k <= BUILTIN_KIND_COUNT; ++k) {
            if (k < BUILTIN_KIND_COUNT) kinds[k] = part_kinds[k];
            kinds[k].kind = k < BUILTIN_KIND_COUNT ? k : KIND_EXT_FIRST;
            kinds[k].term_count = k < BUILTIN_KIND_COUNT ? kind_terminal_counts[k] : 4;
            if (k < BUILTIN_KIND_COUNT) kinds[k].flags = part_kind_table[k].flags;
            if (!kinds[k].live_hook) kinds[k].live_hook = live_state_none;
            for (int i = 0; i < 8; ++i) tables[k][i] = TermEntry{5 * i, 0, SIDE_BOTTOM};
            for (int r = 0; r < 4; ++r) kinds[k].terms[r] = tables[k];
        }
    }

    void TearDown() override
    {
        free_node_lists();
        delete_circuit();
        free_results();
        for (auto& m : world.macros) {
            sim_free(m.second.numbering.path_offsets);
            sim_free(m.second.numbering.slot_nodes);
            sim_free(m.second.numbering.built);
        }
        o_free(ws);
        for (Area* d : definitions) o_free(d);
        net_element_hooks = {};
        net_world = nullptr;
        use_headless_host(nullptr);
        SimError = 0;
        SimState = 0;
    }

    // A component of the kind (BUILTIN_KIND_COUNT: an extension kind) with a
    // private model whose SI values are the values given.
    Component* part(int kind, std::vector<double> values = {}, Area* parent = nullptr)
    {
        PartKind* pk = &kinds[kind];
        Rect r{0, 0, 40, 10};
        auto* c = static_cast<Component*>(create_element(&Component_class, parent ? parent : ws, &r,
                                                         tables[kind], pk->term_count));
        EXPECT_NE(c, nullptr);
        a_append(c, parent ? parent : ws);  // in creation order, as the circuit reader puts them
        c->kind = pk;
        c->rotation = 0;
        c->state = 1;
        c->shown_state = 1;
        if (kind < BUILTIN_KIND_COUNT && get_kind_params(kind)) {
            ModelRec* m = create_model(kind, nullptr, -1, "");
            EXPECT_NE(m, nullptr);
            const ParamBlock* block = get_kind_params(kind);
            for (int i = 0; i < block->count; ++i) {
                m->info->prefix[i] = -block->rows[i].base;
                m->values[i] = i < int(values.size()) ? values[i] : 0.0;
            }
            c->model = m;
        }
        return c;
    }
    // A stand-in element with n terminals.
    Element* element(int n, Area* parent = nullptr)
    {
        Rect r{0, 0, 40, 10};
        Element* e = create_element(&NetTestElement_class, parent ? parent : ws, &r, tables[0], n);
        EXPECT_NE(e, nullptr);
        a_append(e, parent ? parent : ws);
        return e;
    }
    // A subcircuit definition: contact 0 - resistor of `ohms` - contact 1.
    struct ResistorDefinition {
        Area* area;
        Element* c0;
        Element* c1;
        Component* inner;
    };
    ResistorDefinition resistor_definition(double ohms)
    {
        Rect r{0, 0, 500, 500};
        ResistorDefinition d;
        d.area = a_create(&Area_class, nullptr, &r);
        definitions.push_back(d.area);
        d.c0 = element(1, d.area);
        d.c1 = element(1, d.area);
        world.contacts[d.c0] = world.contacts[d.c1] = true;
        d.inner = part(KIND_RESISTOR, {ohms}, d.area);
        wire(d.c0, 0, d.inner, 0);
        wire(d.inner, 1, d.c1, 0);
        return d;
    }
    // An instance of a definition in parent (the main circuit when null), its
    // pins 0 and 1 on the definition's contacts c0 and c1.
    Element* macro_instance(Area* definition, Element* c0, Element* c1, Area* parent = nullptr)
    {
        Element* inst = element(2, parent);
        auto& m = world.macros[inst];
        m.definition = definition;
        m.contacts = {{0, c0}, {1, c1}};
        return inst;
    }
    Element* instance_of(const ResistorDefinition& d) { return macro_instance(d.area, d.c0, d.c1); }
    Element* instrument(int index, int n)
    {
        Element* e = element(n);
        world.instruments[e] = index;
        return e;
    }
    static Terminal* term(Element* e, int id) { return find_terminal(e, id); }
    void wire(Element* a, int ta, Element* b, int tb)
    {
        WireRec* w = new_wire(0, "test wire");
        ASSERT_NE(w, nullptr);
        attach_wire(w, term(a, ta), term(b, tb));
    }
    Component* ground() { return part(KIND_GROUND); }
    void fault(Component* c, const char* text) { ASSERT_TRUE(set_component_fault(c, text)); }

    // Numbering alone.
    struct Numbered {
        int flags, has_ground, nodes;
    };
    Numbered number()
    {
        Numbered n{};
        sim_setup(ws, &n.flags, &n.has_ground, &n.nodes);
        return n;
    }
    // The position of a terminal's node in the node list, -1 for none.
    static int node_of(Element* e, int id)
    {
        auto* n = static_cast<NetNode*>(term(e, id)->node);
        return n ? n->number : -1;
    }
    // Numbering and building into a new current circuit.
    int build()
    {
        Numbered n = number();
        if (SimError) return SimError;
        current_circuit = new circuit(n.nodes, n.has_ground, digital_node_count());
        make_dev(n.nodes);
        return SimError;
    }
    std::vector<CDevice*> devices() const
    {
        std::vector<CDevice*> out;
        for (int i = 0; current_circuit && i < current_circuit->all.count(); ++i)
            out.push_back(current_circuit->all.at(i));
        return out;
    }
    // A whole run through the workspace builder.
    void run(int end_after_polls = 200)
    {
        host.end_run_after_polls = end_after_polls;
        WorkspaceCircuitBuilder b(ws);
        run_simulation(b);
    }
};

// The class name of a device without its length prefix.
inline std::string device_name(const CDevice* d)
{
    std::string n = typeid(*d).name();
    size_t i = 0;
    while (i < n.size() && isdigit((unsigned char)n[i])) ++i;
    return n.substr(i);
}
