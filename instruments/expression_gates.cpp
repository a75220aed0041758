/*
 * Turns a postfix string into a wired gate circuit. rpn_to_nand can first rewrite the string for
 * NAND gates, working on strings alone. layout_gates walks the postfix with an operand stack and
 * fills a GateCircuit, whose wires name parts by index. rpn_to_circuit makes the parts in the same
 * order, so the indices still hold, and wires them before moving them to the workspace. During the
 * layout y falls going down the page, and a final shift makes it positive.
 */
#include "instruments/expression_gates.h"

#include <algorithm>

#include "app/circuit/app_services.h"
#include "app/circuit/component.h"
#include "app/circuit/part_kinds.h"
#include "app/circuit/terminal.h"
#include "app/editing/selection.h"
#include "app/wires/wire.h"
#include "app/workspace/grid.h"
#include "app/workspace/workspace.h"
#include "engine/analysis/sim_host.h"
#include "gprim/area/area.h"
#include "gprim/core/internal_error.h"
#include "messages/wvyr_msg.h"

namespace {

bool is_letter(char c) { return c >= 'A' && c <= 'H'; }

// Drops a trailing negation instead of adding a second: "AB$'" gives "AB$", while "A" gives "A'".
// In postfix a final ' covers the whole operand, so looking at the last character is enough.
std::string negated(const std::string& operand) {
  if (!operand.empty() && operand.back() == '\'') return operand.substr(0, operand.size() - 1);
  return operand + "'";
}

// One operand on the layout's stack: the part whose output it is.
struct Operand {
  int part;
  int terminal;  // its output terminal
  int level;
  int x, y;
};

// free_terminal runs parallel to out->parts, so a part must go in through add, which returns its
// index for later wires.
struct Layout {
  GateCircuit* out;
  std::vector<int> free_terminal;  // a connector's next unused terminal
  int largest_x = 0;

  int add(GatePart part) {
    largest_x = std::max(largest_x, part.x);
    out->parts.push_back(std::move(part));
    free_terminal.push_back(0);
    return int(out->parts.size()) - 1;
  }
  int connector(int x, int y, char label = 0) {
    GatePart p;
    p.kind = KIND_CONNECTOR;
    p.x = x, p.y = y, p.label = label;
    return add(p);
  }
  int gate(const char* type, int x, int y, int level, int rotation = 0) {
    GatePart p;
    p.type = type;
    p.x = x, p.y = y, p.level = level, p.rotation = rotation;
    return add(p);
  }
  // The next terminal of a connector part; the given one of any other part.
  int terminal_of(int part, int fixed) {
    const GatePart& p = out->parts[part];
    // Each wire on a connector takes a fresh terminal, so the order of the wire calls decides
    // which one.
    if (p.type.empty() && p.kind == KIND_CONNECTOR) return free_terminal[part]++;
    return fixed;
  }
  void wire(int from, int from_terminal, int to, int to_terminal, int align = 0) {
    out->wires.push_back(
        GateWire{from, terminal_of(from, from_terminal), to, terminal_of(to, to_terminal), align});
  }
};

}  // namespace

int rpn_to_nand(const std::string& postfix, std::string* out) {
  std::vector<std::string> stack;
  for (size_t i = 0; i < postfix.size(); ++i) {
    const char c = postfix[i];
    if (c == '\'') {
      if (stack.empty()) return 0;
      stack.back() += '\'';
      continue;
    }
    if (c == '&' || c == '+' || c == '|' || c == '$') {
      if (stack.size() < 2) return 0;
      std::string b = std::move(stack.back());
      stack.pop_back();
      std::string a = std::move(stack.back());
      // An AND that is negated next needs no inverter: "AB&'" becomes "AB$" and the ' is consumed
      // here. A plain "AB&" becomes "AB$'".
      if (c == '&' && i + 1 < postfix.size() && postfix[i + 1] == '\'') {
        a += b + "$";
        ++i;
      } else if (c == '&') {
        a += b + "$'";
      } else if (c == '$') {
        a += b + "$";
      } else {
        // By De Morgan, A or B is the NAND of the negated operands: "AB+" becomes "A'B'$", and
        // "A'B+" becomes "AB'$".
        a = negated(a) + negated(b) + "$";
      }
      stack.back() = std::move(a);
      continue;
    }
    // Only operands make the stack grow, so the limit is tested here alone: a 31st entry is
    // refused.
    if (int(stack.size()) >= NAND_OPERAND_LIMIT) return 0;
    stack.emplace_back(1, c);
  }
  if (stack.size() != 1) return 0;
  *out = stack.back();
  return 1;
}

int layout_gates(const std::string& postfix, int nand, GateCircuit* out) {
  *out = GateCircuit();
  Layout l{out, {}, 0};
  // Which letters are used plain and which negated.
  bool plain[8] = {}, inverted[8] = {};
  for (size_t i = 0; i < postfix.size(); ++i) {
    const char c = postfix[i];
    if (c >= 'A' && c <= 'Z' && !is_letter(c)) return 0;
    if (!is_letter(c)) continue;
    const bool neg = i + 1 < postfix.size() && postfix[i + 1] == '\'';
    (neg ? inverted : plain)[c - 'A'] = true;
  }
  // Each letter's connector at the top, an inverter below for its negation.
  int source[8][2];  // the part the plain / negated signal is tapped from
  int source_terminal[8][2] = {};
  int x = 0, smallest_y = -12;
  for (int k = 0; k < 8; ++k) {
    if (!plain[k] && !inverted[k]) continue;
    int c = l.connector(x, -12, char('A' + k));
    source[k][0] = c;
    if (inverted[k]) {
      // With both forms in use, the inverter moves 24 to the right and is fed through a second
      // connector, so the two lines run down separate columns.
      if (plain[k]) {
        const int second = l.connector(x, -24);
        l.wire(c, 0, second, 0);
        c = second;
        x += 24;
      }
      const int inv = l.gate("Not", x, -39, 0, 3);
      l.wire(c, 0, inv, 0);
      source[k][1] = inv;
      source_terminal[k][1] = NOT_OUTPUT;
      smallest_y = -36;
    }
    x += 24;
  }
  smallest_y -= 12;
  const int column1 = x + 18;
  // With A and B used plain, x ends at 48, so level 1 stands at 66 and level 2 at 132.
  auto column_x = [&](int level) { return (level - 1) * 66 + column1; };

  std::vector<Operand> stack;
  auto pop = [&](Operand* o) {
    if (stack.empty()) return false;
    *o = stack.back();
    stack.pop_back();
    return true;
  };
  for (size_t i = 0; i < postfix.size(); ++i) {
    const char c = postfix[i];
    const bool next_not = i + 1 < postfix.size() && postfix[i + 1] == '\'';
    if (is_letter(c)) {
      const int k = c - 'A', v = next_not ? 1 : 0;
      if (next_not) ++i;
      const int from = source[k][v];
      // Each use of a letter gets a tap on its own row, fed from the tap before it. A tap thus
      // carries at most three wires: in, to its gate and on to the next tap.
      const int tap = l.connector(out->parts[from].x, smallest_y);
      l.wire(from, source_terminal[k][v], tap, 0);
      source[k][v] = tap;
      source_terminal[k][v] = 0;
      stack.push_back(Operand{tap, 0, 0, out->parts[tap].x, smallest_y});
      smallest_y -= 12;
    } else if (c == '0' || c == '1') {
      GatePart p;
      if (c == '0') p.kind = KIND_GROUND;
      else p.type = "Volt";
      p.x = column1, p.y = smallest_y, p.level = 1;
      const int part = l.add(p);
      stack.push_back(Operand{part, 0, 1, column1, smallest_y});
      smallest_y -= 12;
    } else if (c == '&' || c == '$' || c == '+' || c == '|') {
      Operand b, a;
      if (!pop(&b) || !pop(&a)) return 0;
      const char* type = c == '$' ? "Nand2" : c == '&' ? "And2" : "Or2";
      // A following ' is folded into the gate: & gives "Nand2", + gives "Nor2". After $ it stays
      // for the negation branch.
      if (c != '$' && next_not) {
        type = c == '&' ? "Nand2" : "Nor2";
        ++i;
      }
      const int level = std::max(a.level, b.level) + 1;
      // Halfway between the operands, cut to a multiple of 3: taps at -24 and -36 give -60 / 6 * 3
      // = -30.
      const int y = (a.y + b.y) / 6 * 3;
      const int g = l.gate(type, column_x(level), y, level);
      // The larger y is higher on the page, and that operand feeds input 0. Swapping the operands
      // is harmless, since these gates are symmetric.
      const Operand& upper = a.y >= b.y ? a : b;
      const Operand& lower = a.y >= b.y ? b : a;
      // At column 1 a tap lines up with the gate input it feeds.
      auto tap_align = [&](const Operand& o) { return level == 1 && o.level == 0 ? 1 : 0; };
      l.wire(upper.part, upper.terminal, g, 0, tap_align(upper));
      l.wire(lower.part, lower.terminal, g, 1, tap_align(lower));
      stack.push_back(Operand{g, GATE_OUTPUT, level, column_x(level), y});
    } else if (c == '\'') {
      // Reached, for instance, by a ' after a constant or another '. A negated letter never comes
      // here, so it keeps its "Not" inverter in NAND mode too.
      Operand a;
      if (!pop(&a)) return 0;
      const int level = a.level + 1;
      int g;
      if (!nand) {
        g = l.gate("Not", column_x(level), a.y, level);
        l.wire(a.part, a.terminal, g, 0, 2);
        stack.push_back(Operand{g, NOT_OUTPUT, level, column_x(level), a.y});
      } else {
        // A NAND with its inputs joined through a connector right of the operand.
        const int tie = l.connector((a.x + 6) / 3 * 3, a.y);
        g = l.gate("Nand2", column_x(level), a.y, level);
        l.wire(a.part, a.terminal, tie, 0);
        l.wire(tie, 0, g, 0);
        l.wire(tie, 0, g, 1);
        stack.push_back(Operand{g, GATE_OUTPUT, level, column_x(level), a.y});
      }
    } else {
      return 0;
    }
  }
  if (stack.size() != 1) return 0;
  out->output = stack.back().part;
  out->output_terminal = stack.back().terminal;
  out->width = std::max(x, l.largest_x) + 66;
  out->height = -smallest_y;
  // smallest_y is now one row below the last tap or constant. For "AB&" it is -48, so the lower
  // tap lands at 12 and the gate at -30 goes to 18.
  for (GatePart& p : out->parts) p.y -= smallest_y;
  return 1;
}

int gates_fit(const GateCircuit& circuit) { return circuit.width <= 2000 && circuit.height <= 640; }

int rpn_to_circuit(const std::string& postfix, int nand) {
  if (postfix.empty()) return 0;
  GateCircuit plan;
  // A letter beyond H is refused quietly first, so that a layout failure after this counts as an
  // internal error.
  for (char c : postfix)
    if (c >= 'A' && c <= 'Z' && !is_letter(c)) return 0;
  // The parser's strings are well formed: a failure here is ours.
  if (!layout_gates(postfix, nand, &plan))
    internal_error("operand stack empty", "rpn_to_c", __LINE__);
  if (!gates_fit(plan)) {
    sim_host().msg_info(MSG_GATES_TOO_LARGE);
    return 0;
  }
  Area* ws = app_services.current_workspace ? app_services.current_workspace() : nullptr;
  if (!ws) return 0;
  // Everything is made in a hidden container under the workspace first, so
  // that a failure leaves the workspace as it was.
  Rect box{0, 0, plan.width, plan.height};
  Area* container = a_create(&Area_class, ws, &box);
  if (!container) return 0;
  // Kept in plan order, since the wires find their parts by index; one part that fails therefore
  // ends the whole build.
  std::vector<Element*> made;
  for (const GatePart& p : plan.parts) {
    Component* c = nullptr;
    if (!p.type.empty()) {
      c = app_services.ext_create_component
              ? app_services.ext_create_component(container, p.type.c_str(), p.x, p.y, p.rotation)
              : nullptr;
      if (!c) {
        const std::string text = "The gate type \"" + p.type + "\" is not known.";
        sim_host().std_info(text.c_str());
      }
    } else if (PartKind* kind = get_kind_record(p.kind)) {
      c = create_component(&Component_class, container, p.x, p.y, kind, p.rotation);
      if (c && p.label) {
        const char label[2] = {p.label, 0};
        if (!setComponentLabel(c, label)) c = nullptr;
      }
    }
    if (!c) {
      o_free(container);
      return 0;
    }
    made.push_back(c);
  }
  for (const GateWire& w : plan.wires) {
    Terminal* a = find_terminal(made[w.from], w.from_terminal);
    Terminal* b = find_terminal(made[w.to], w.to_terminal);
    WireRec* wire = a && b && !a->wire && !b->wire ? new_wire(new_wire_colour(), "rpn") : nullptr;
    if (!wire) {
      o_free(container);
      return 0;
    }
    // The terminals' actual positions are known only now that the parts exist: a tap at y 30
    // feeding an input at y 33 moves by 3.
    if (w.align) {
      int ax, ay, bx, by;
      terminal_point(a, &ax, &ay);
      terminal_point(b, &bx, &by);
      if (w.align == 1) a_move_by(made[w.from], 0, by - ay);
      else a_move_by(made[w.to], 0, ay - by);
    }
    attach_wire(wire, a, b);
  }
  // Centred on the workspace, snapped to the grid with the first part.
  a_move(container, (ws->rect.w - plan.width) / 2, (ws->rect.h - plan.height) / 2);
  int sx = 0, sy = 0;
  // One offset for the whole container keeps the parts' spacing and alignment. made[0] exists,
  // since a successful layout holds at least one operand.
  get_snap_offset(made[0], ws, &sx, &sy);
  a_move_by(container, sx, sy);
  deselect_all(ws);
  for (Element* e : made) {
    if (!place_element(e, ws, container)) continue;
    select_element(e, 1);
  }
  o_free(container);
  return 1;
}
