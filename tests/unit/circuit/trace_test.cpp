/*
 * Unit tests for node tracing. A text object's id becomes the node number of the conductors it
 * names, while virtual nodes are negative numbers. Tests draw layouts with Box, Path and Text, run
 * steps such as RealNodesSearch, ConnectPass, NodeRelax and the virtual-node functions, and check
 * the node field of each object. Node numbers spread across touching conductors, insulator cuts,
 * merged layers and schematic lines, as the checks show. Replies to host dialogs are preset in
 * e.rec->answers, and the status lines and messages the Engine records are counted.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "ckt_support.h"

namespace {

using namespace ckttest;

// Counts status lines that equal s exactly.
int StatusCount(const Engine& e, const std::string& s) {
  return (int)std::count(e.rec->statuses.begin(), e.rec->statuses.end(), s);
}

// The text at 5,5 names only box a. A real pass then reaches b through the shared edge x=10 and c
// through the shared edge y=10, but not the box far away. Pass 1 finds both, pass 2 finds nothing
// new, and so no pass 3 runs.
TEST(CktTrace, RealNodeSpreadsToTouchingBoxesInOnePass) {
  Engine e;
  CktState& st = e.st;
  StandardTrace(st);
  int32_t a = Box(st, L_METAL1, 0, 0, 10, 10), b = Box(st, L_METAL1, 10, 0, 20, 10), c = Box(st, L_METAL1, 0, 10, 10, 20);
  int32_t far = Box(st, L_METAL1, 50, 50, 60, 60);
  int32_t t = Text(st, L_NODE, 5, 5, "OUT");
  RealNodesSearch(st);
  EXPECT_EQ(BoxNode(st, a), t);
  ConnectPass(st, 0, 1, 0, L_METAL1, 0);
  EXPECT_EQ(BoxNode(st, b), t);
  EXPECT_EQ(BoxNode(st, c), t);
  EXPECT_EQ(BoxNode(st, far), 0);
  EXPECT_EQ(StatusCount(e, "Connecting Layer 7 Conductors ... Pass 1"), 1);
  EXPECT_EQ(StatusCount(e, "Connecting Layer 7 Conductors ... Pass 2"), 1);  // finds nothing new
  EXPECT_EQ(StatusCount(e, "Connecting Layer 7 Conductors ... Pass 3"), 0);
}

// A first argument of 1 runs the virtual pass, which leaves b's -4 alone even though a next to it
// holds a real node. The real pass, with 0, then overwrites it.
TEST(CktTrace, VirtualPassNeverSpreadsFromRealObjects) {
  Engine e;
  CktState& st = e.st;
  StandardTrace(st);
  int32_t t = Text(st, L_NODE, 5, 5, "A");
  int32_t a = Box(st, L_METAL1, 0, 0, 10, 10), b = Box(st, L_METAL1, 10, 0, 20, 10);
  BoxRec(st, a)->node = t;
  BoxRec(st, b)->node = -4;
  ConnectPass(st, 1, 1, 0, L_METAL1, 0);
  EXPECT_EQ(BoxNode(st, b), -4);
  ConnectPass(st, 0, 1, 0, L_METAL1, 0);
  EXPECT_EQ(BoxNode(st, b), t);  // the real pass does
}

// a overlaps b, and path c begins on b's right edge at x=15. Of -7, -3 and -9, the largest, -3,
// wins across all three.
TEST(CktTrace, LargerVirtualNumberWins) {
  Engine e;
  CktState& st = e.st;
  StandardTrace(st);
  int32_t a = Box(st, L_METAL1, 0, 0, 10, 10), b = Box(st, L_METAL1, 5, 5, 15, 15), c = Path(st, L_METAL1, 2, {{15, 10}, {30, 10}});
  BoxRec(st, a)->node = -7;
  BoxRec(st, b)->node = -3;
  PathRec(st, c)->node = -9;
  NodeRelax(st, 1);
  EXPECT_EQ(BoxNode(st, a), -3);
  EXPECT_EQ(BoxNode(st, b), -3);
  EXPECT_EQ(PathNode(st, c), -3);
}

// The two texts, A and B, sit on boxes that share an edge. Each box keeps its own text's node, the
// clash is reported, and the preset "No" replies leave abortFlag at 0.
TEST(CktTrace, DifferentRealNamesOnOneNodeAreReportedAndKept) {
  Engine e;
  CktState& st = e.st;
  StandardTrace(st);
  int32_t a = Box(st, L_METAL1, 0, 0, 10, 10), b = Box(st, L_METAL1, 10, 0, 20, 10);
  int32_t ta = Text(st, L_NODE, 5, 5, "A"), tb = Text(st, L_NODE, 15, 5, "B");
  e.rec->answers.assign(20, HOST_IDNO);
  RealNodesSearch(st);
  NodeRelax(st, 0);
  EXPECT_EQ(BoxNode(st, a), ta);
  EXPECT_EQ(BoxNode(st, b), tb);
  EXPECT_GE(e.Count("has Real Node Text \"A\" and \"B\" on the Same Node"), 1);
  EXPECT_EQ(st.run.abortFlag, 0);
}

// Trace slot 8 "46 8" makes 46 and 8 merged layers, so the box on 46 named D passes its node to
// the box on 8 beside it. Far off, text E lies over a box on 8, a contact and metal, and names
// both conductors directly.
TEST(CktTrace, MergedLayersJoinEachOtherButNotTheInsulators) {
  Engine e;
  CktState& st = e.st;
  SetValue(st, GRP_TRACE, 0, "46");
  SetValue(st, GRP_TRACE, 8, "46 8");
  SetValue(st, GRP_TRACE, 1, "7");
  SetValue(st, GRP_TRACE, 16, "6");
  SetValue(st, GRP_MAIN, S_NNL, "10");
  SetupApply(st, GRP_TRACE, 0);
  SetupApply(st, GRP_MAIN, 0);
  Box(st, 46, 0, 0, 10, 10);
  int32_t joined = Box(st, 8, 10, 0, 20, 10);
  int32_t lone8 = Box(st, 8, 100, 0, 110, 10);
  Box(st, L_CONTACT, 102, 2, 108, 8);
  int32_t metal = Box(st, L_METAL1, 100, 0, 110, 10);
  int32_t t1 = Text(st, L_NODE, 5, 5, "D");
  int32_t t2 = Text(st, L_NODE, 105, 5, "E");
  RealNodesSearch(st);
  EXPECT_EQ(BoxNode(st, lone8), t2);
  EXPECT_EQ(BoxNode(st, metal), t2);  // the text names every conductor under it
  // Metal is cleared so that only NodeRelax could give it a node again.
  BoxRec(st, metal)->node = 0;
  NodeRelax(st, 0);
  EXPECT_EQ(BoxNode(st, joined), t1);
  EXPECT_EQ(BoxNode(st, metal), 0);  // layer 8 is not traced, so it reaches no contact
  EXPECT_GE(StatusCount(e, "Merging Conductors on Layers 46 8 ... Pass 1"), 1);
}

// With just layer 8 in the merged slot, there is nothing to merge with, so no status mentions
// merging.
TEST(CktTrace, ASingleMergedLayerRunsNoMergedPass) {
  Engine e;
  CktState& st = e.st;
  SetValue(st, GRP_TRACE, 0, "46");
  SetValue(st, GRP_TRACE, 8, "8");
  SetupApply(st, GRP_TRACE, 0);
  Box(st, 46, 0, 0, 10, 10);
  NodeRelax(st, 0);
  for (const std::string& s : e.rec->statuses) EXPECT_EQ(s.find("Merging"), std::string::npos) << s;
}

// Contact and via sit on the same spot between poly and metal 2, with no metal 1 drawn. Relax
// carries the node from poly through the layer 6 insulator to the layer 8 insulator and up to m2,
// but not to the second metal 2 box away from the cuts.
TEST(CktTrace, ViaOnContactPassesTheNodeWithoutAConductorBetween) {
  Engine e;
  CktState& st = e.st;
  StandardTrace(st);
  int32_t poly = Box(st, L_POLY, 0, 0, 20, 20);
  Box(st, L_CONTACT, 5, 5, 10, 10);
  Box(st, L_VIA, 5, 5, 10, 10);
  int32_t m2 = Box(st, L_METAL2, 0, 0, 20, 20);
  int32_t m2far = Box(st, L_METAL2, 100, 0, 120, 20);
  int32_t t = Text(st, L_NODE, 1, 1, "G");
  BoxesAtPoint(st, 0, 1, 1, t);  // poly and metal 2 both lie under the text: name poly only
  BoxRec(st, m2)->node = 0;
  NodeRelax(st, 0);
  EXPECT_EQ(BoxNode(st, poly), t);
  EXPECT_EQ(BoxNode(st, m2), t);
  EXPECT_EQ(BoxNode(st, m2far), 0);
  EXPECT_GE(StatusCount(e, "Tracing Layer 6 Insulators to Layer 8 Insulators"), 1);
}

// A contact drawn as pieces: one on the active, one on the poly above it
// (the drawing a random comparison with klayout found). Pieces through one
// insulator that overlap or share an edge are one hole, so they join what
// they lie on; pieces apart, or through different insulators, do not.
TEST(CktTrace, CutsThroughOneInsulatorThatMeetAreOneHole) {
  enum { L_CONTACT2 = 16 };  // a second cut layer of the contact's insulator
  struct Piece {
    int layer;
    int32_t l, b, r, t;
  };
  // Active spans y 0..8 and poly spans y 12..20, so a cut joins them only if its pieces bridge the
  // gap from 8 to 12. Overlap at y 9..10, an edge at y=10 and the chain 2..9, 9..11, 11..16 all
  // bridge it. A gap from 10 to 11, or a via piece, does not.
  struct Case {
    const char* what;
    std::vector<Piece> cuts;
    bool joined;
  } cases[] = {
      {"overlapping", {{L_CONTACT, 12, 2, 18, 10}, {L_CONTACT, 16, 9, 22, 16}}, true},
      {"sharing an edge", {{L_CONTACT, 12, 2, 18, 10}, {L_CONTACT, 15, 10, 21, 16}}, true},
      {"a chain of three, the middle on neither",
       {{L_CONTACT, 14, 2, 18, 9}, {L_CONTACT, 14, 9, 18, 11}, {L_CONTACT, 14, 11, 18, 16}},
       true},
      {"two cut layers of one insulator", {{L_CONTACT, 12, 2, 18, 10}, {L_CONTACT2, 15, 10, 21, 16}}, true},
      {"one grid step apart", {{L_CONTACT, 12, 2, 18, 10}, {L_CONTACT, 15, 11, 21, 16}}, false},
      {"a contact piece against a via piece", {{L_CONTACT, 12, 2, 18, 10}, {L_VIA, 15, 10, 21, 16}}, false},
  };
  // Each case runs twice, walking every object and through the index, and both ways must agree.
  for (bool literal : {false, true})
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (literal ? ", every object walked" : ", through the index"));
      Engine e(literal);
      CktState& st = e.st;
      StandardTrace(st);
      // "6 16" puts layer 16 with layer 6, so a piece on L_CONTACT2 counts as the same insulator.
      SetValue(st, GRP_TRACE, 16, "6 16");
      SetupApply(st, GRP_TRACE, 0);
      int32_t active = Box(st, L_ACTIVE, 0, 0, 20, 8);
      int32_t poly = Box(st, L_POLY, 0, 12, 20, 20);
      for (const Piece& p : c.cuts) Box(st, p.layer, p.l, p.b, p.r, p.t);
      int32_t t = Text(st, L_NODE, 1, 1, "S");
      RealNodesSearch(st);
      NodeRelax(st, 0);
      EXPECT_EQ(BoxNode(st, active), t);
      EXPECT_EQ(BoxNode(st, poly), c.joined ? t : 0);
    }
}

// VirtualNodesCreate numbers each conductor -1, -2, -3 in the order drawn, and the zero-width path
// gets no number. VirtualCondense then renumbers -2, -7, -7 to -1, -2, -2, packing the numbers
// while keeping their order. With nothing below -2, LargestNodeBelow returns -5000000.
TEST(CktTrace, VirtualNodesAreCreatedAndCondensed) {
  Engine e;
  CktState& st = e.st;
  StandardTrace(st);
  int32_t a = Box(st, L_METAL1, 0, 0, 10, 10), b = Box(st, L_METAL1, 20, 0, 30, 10), c = Box(st, L_METAL1, 40, 0, 50, 10);
  int32_t ins = Box(st, L_CONTACT, 60, 0, 70, 10);
  int32_t open = Path(st, L_METAL1, 0, {{0, 50}, {10, 50}});
  VirtualNodesCreate(st);
  EXPECT_EQ(BoxNode(st, a), -1);
  EXPECT_EQ(BoxNode(st, b), -2);
  EXPECT_EQ(BoxNode(st, c), -3);
  EXPECT_EQ(BoxNode(st, ins), 0);  // no conductor: no number
  EXPECT_EQ(PathNode(st, open), 0);
  BoxRec(st, a)->node = -2;
  BoxRec(st, b)->node = -7;
  BoxRec(st, c)->node = -7;
  VirtualCondense(st);
  EXPECT_EQ(BoxNode(st, a), -1);
  EXPECT_EQ(BoxNode(st, b), -2);
  EXPECT_EQ(BoxNode(st, c), -2);
  EXPECT_EQ(SmallestNode(st), -2);
  EXPECT_EQ(LargestNodeBelow(st, -1), -2);
  EXPECT_EQ(LargestNodeBelow(st, -2), -5000000);
}

// The 1-wide boxes stand 3 apart, so none touch and each takes its own virtual node. Exactly
// CKT_VIRTUAL_WARN of them pass quietly. One more brings up the question, and the preset Cancel
// sets abortFlag.
TEST(CktTrace, ManyInitialVirtualNodesAsk) {
  for (int extra : {0, 1}) {
    Engine e;
    CktState& st = e.st;
    StandardTrace(st);
    for (int i = 0; i < CKT_VIRTUAL_WARN + extra; i++) TlcMakeB(st, L_METAL1, i * 3, 0, i * 3 + 1, 1);
    e.rec->answers = {HOST_IDCANCEL};
    VirtualNodesCreate(st);
    EXPECT_EQ(e.Count("Initial Virtual Nodes were Created"), extra);
    EXPECT_EQ(st.run.abortFlag, extra);
  }
}

// VDD, vdd and "Vdd;7" each name their own object at first. RealSameNames gives all three a's
// number, because case is ignored and the name is taken without the suffix.
TEST(CktTrace, SameNamesIgnoringCaseShareOneNumber) {
  Engine e;
  CktState& st = e.st;
  StandardTrace(st);
  int32_t a = Box(st, L_METAL1, 0, 0, 10, 10), b = Box(st, L_METAL1, 100, 0, 110, 10);
  int32_t p = Path(st, L_METAL1, 4, {{200, 0}, {220, 0}});
  Text(st, L_NODE, 5, 5, "VDD");
  int32_t t2 = Text(st, L_NODE, 105, 5, "vdd");
  Text(st, L_NODE, 210, 0, "Vdd;7");
  RealNodesSearch(st);
  EXPECT_EQ(BoxNode(st, b), t2);
  RealSameNames(st);
  EXPECT_EQ(BoxNode(st, b), BoxNode(st, a));
  EXPECT_EQ(PathNode(st, p), BoxNode(st, a));
}

// With the "vn" prefix, NodeName(-2) is "vn2", the same text as the real name. RealSameNames does
// not pull path q into that node. After condensing, VirtualNameClash reports the clash, and p
// keeps -1.
TEST(CktTrace, VirtualPathNamedLikeARealTextKeepsItsNetAndIsReported) {
  Engine e;
  CktState& st = e.st;
  StandardTrace(st);
  int32_t a = Box(st, L_METAL1, 0, 0, 10, 10);
  int32_t p = Path(st, L_METAL1, 4, {{200, 0}, {220, 0}});
  int32_t q = Path(st, L_METAL1, 4, {{300, 0}, {320, 0}});
  Text(st, L_NODE, 5, 5, "vn2");
  e.rec->answers = {HOST_IDNO};
  RealNodesSearch(st);
  VirtualNodesCreate(st);  // p gets -1, q gets -2
  EXPECT_EQ(PathNode(st, q), -2);
  RealSameNames(st);
  EXPECT_EQ(PathNode(st, q), -2);
  EXPECT_GT(BoxNode(st, a), 0);
  VirtualCondense(st);
  VirtualNameClash(st);
  EXPECT_EQ(e.Count("has Real Node Text \"vn2\" Equal to the Name of a Virtual Node"), 1);
  EXPECT_EQ(PathNode(st, p), -1);
}

// A text, and whether it should give the metal 1 box and the poly box a node.
struct SuffixCase {
  const char* text;
  bool metal, poly;
};

TEST(CktTrace, LayerSuffixLimitsTheText) {
  // What follows the semicolon is a layer only when it is a whole number;
  // otherwise it is part of the name and limits nothing.
  const SuffixCase cases[] = {{"OUT;7", true, false},   {"OUT;0", true, true},    {"OUT", true, true},
                              {"OUT;6", false, false},  {"OUT;7abc", true, true}, {"OUT;-7", true, true},
                              {"OUT;007", true, false}, {"OUT;x;7", true, false}, {"OUT;300", false, false}};
  // Outcomes: ";7" and ";007" name metal only, and ";6" or ";300" name nothing. ";0", no suffix,
  // ";7abc" and ";-7" name both boxes. ";x;7" names metal only.
  for (const SuffixCase& c : cases) {
    Engine e;
    CktState& st = e.st;
    StandardTrace(st);
    int32_t metal = Box(st, L_METAL1, 0, 0, 10, 10), poly = Box(st, L_POLY, 0, 0, 10, 10);
    Text(st, L_NODE, 5, 5, c.text);
    RealNodesSearch(st);
    EXPECT_EQ(BoxNode(st, metal) != 0, c.metal) << c.text;
    EXPECT_EQ(BoxNode(st, poly) != 0, c.poly) << c.text;
    if (c.metal) {
      // The node's name drops the suffix, while the full name still starts with the text as typed.
      EXPECT_STREQ(NodeName(st, BoxNode(st, metal)), "OUT");
      EXPECT_EQ(strncmp(NodeNameFull(st, BoxNode(st, metal)), c.text, 8), 0);
    }
  }
}

// Setting S_HCL to "7" hides layer 7 from text. The metal box gets no node, but the zero-width
// path through the same point does.
TEST(CktTrace, HiddenLayerIsInvisibleToTextButNotToLines) {
  Engine e;
  CktState& st = e.st;
  StandardTrace(st);
  SetValue(st, GRP_MAIN, S_HCL, "7");
  SetupApply(st, GRP_MAIN, 0);
  int32_t metal = Box(st, L_METAL1, 0, 0, 10, 10);
  int32_t line = Path(st, L_METAL1, 0, {{5, 5}, {5, 20}});
  int32_t t = Text(st, L_NODE, 5, 5, "H");
  RealNodesSearch(st);
  EXPECT_EQ(BoxNode(st, metal), 0);
  EXPECT_EQ(PathNode(st, line), t);
}

// A pin at the text's place takes the text's node and counts as one direct connection. The text
// then names nothing beneath it, and ConnectionKinds counts the pin as direct, not real.
TEST(CktTrace, TextOnAPinNamesThePinAndNotTheGeometry) {
  Engine e;
  CktState& st = e.st;
  StandardTrace(st);
  int32_t metal = Box(st, L_METAL1, 0, 0, 10, 10);
  int32_t t = Text(st, L_NODE, 5, 5, "IN");
  st.nodes.dev[0] = CktDevice{1, 5, 5, 1, 0, 0};
  st.nodes.devCount = 1;
  RealNamesOnConnectors(st);
  EXPECT_EQ(st.nodes.dev[0].node, t);
  EXPECT_EQ(st.nodes.directCount, 1);
  RealNodesSearch(st);
  EXPECT_EQ(BoxNode(st, metal), 0);
  ConnectionKinds(st);
  EXPECT_EQ(st.nodes.pinDirect, 1);
  EXPECT_EQ(st.nodes.pinReal, 0);
}

// Whether a point is a pin's, the table in no order of place, pins sharing
// a place, negative places among positive ones; a longer table is asked
// afresh.
TEST(CktTrace, ConnectorAtFindsEveryPinPlaceAndNoOther) {
  Engine e;
  CktState& st = e.st;
  const int32_t places[][2] = {{40, 5}, {-7, 3}, {5, 5}, {40, 5}, {0, -9}, {12, 0}, {-7, -3}, {5, 6}};
  int32_t n = 0;
  for (const auto& p : places) {
    st.nodes.dev[n] = CktDevice{1, p[0], p[1], n + 1, 0, 0};
    n++;
  }
  st.nodes.devCount = n - 1;  // the last place not yet a pin
  // &p != &places[n - 1] is true for every place but the last one. The pair (40,5) that appears
  // twice still counts as a pin.
  for (const auto& p : places) EXPECT_EQ(ConnectorAt(st, p[0], p[1]), &p != &places[n - 1]) << p[0] << "," << p[1];
  // Each off point differs from a pin place by a coordinate or a sign, or lies at the origin where
  // no pin is.
  const int32_t off[][2] = {{5, 4}, {6, 5}, {-7, 0}, {0, 9}, {9, 0}, {40, -5}, {-40, 5}, {0, 0}};
  for (const auto& p : off) EXPECT_EQ(ConnectorAt(st, p[0], p[1]), 0) << p[0] << "," << p[1];
  st.nodes.devCount = n;
  EXPECT_EQ(ConnectorAt(st, 5, 6), 1);
}

// Line a runs through (10,0), where tee starts, so the tee joins it, and the ring closes at the
// tee's end, (10,10). cross and cross2 meet only at (35,0), inside both, so no node passes between
// them, even after cross is named X. Later, cross2 alone receives virtual -1.
TEST(CktTrace, SchematicLinesJoinAtTeesNotAtCrossings) {
  Engine e;
  CktState& st = e.st;
  StandardTrace(st);
  int32_t a = Path(st, L_METAL1, 0, {{0, 0}, {20, 0}});
  int32_t tee = Path(st, L_METAL1, 0, {{10, 0}, {10, 10}});
  int32_t cross = Path(st, L_METAL1, 0, {{30, -5}, {40, 5}});
  int32_t cross2 = Path(st, L_METAL1, 0, {{30, 5}, {40, -5}});
  int32_t ring = Path(st, L_METAL1, 0, {{10, 10}, {15, 10}, {15, 15}, {10, 10}});
  int32_t t = Text(st, L_NODE, 0, 0, "S");
  RealNodesSearch(st);
  EXPECT_EQ(PathNode(st, a), t);
  PathRec(st, cross)->node = Text(st, L_NODE, 30, -5, "X");
  SchematicPasses(st, 0);
  EXPECT_EQ(PathNode(st, tee), t);
  EXPECT_EQ(PathNode(st, ring), t);  // a closed polygon is a target
  EXPECT_EQ(PathNode(st, cross2), 0);
  SchematicVirtualNodesCreate(st);
  EXPECT_EQ(PathNode(st, cross2), -1);
  EXPECT_EQ(PathNode(st, ring), t);
}

// Symbols 1 to 63 are taken. The 64th is refused with 0, counts one error, and stays unnamed, so
// NodeName gives "?".
TEST(CktTrace, SixtyFourthGlobalSymbolIsCounted) {
  Engine e;
  CktState& st = e.st;
  st.nodes.symCount = 0;
  for (int i = 1; i <= 63; i++) EXPECT_EQ(SymbolAdd(st, i, "VDD"), 1);
  e.rec->answers = {HOST_IDNO};
  EXPECT_EQ(SymbolAdd(st, 64, "GND"), 0);
  EXPECT_EQ(st.run.errCount, 1);
  EXPECT_EQ(e.Count("at most 63 Global Symbols"), 1);
  EXPECT_STREQ(NodeName(st, CKT_SYMBOL_BASE | 63), "VDD");
  EXPECT_STREQ(NodeName(st, CKT_SYMBOL_BASE | 64), "?");
  st.nodes.symCount = 0;
}

// The 62-character text yields a 56-character name. 0 and a path id name nothing ("?"). -7 prints
// as "vn7", and INT32_MIN prints its full size. FirstNumber takes the first run of digits and
// stops at INT32_MAX. ConnectorLayerSuffix takes the number after the first semicolon, allows
// surrounding spaces, and ignores anything past a further semicolon. It returns 0 for trailing
// letters, a minus sign, an empty suffix, 300 or an overflowing value.
TEST(CktTrace, NamesOfNumbers) {
  Engine e;
  CktState& st = e.st;
  int32_t t = Text(st, L_NODE, 0, 0, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789");
  EXPECT_EQ(strlen(NodeName(st, t)), 56u);
  EXPECT_STREQ(NodeName(st, 0), "?");
  EXPECT_STREQ(NodeName(st, -7), "vn7");
  EXPECT_STREQ(NodeName(st, INT32_MIN), "vn2147483648");
  SetValue(st, GRP_MAIN, S_VNP, "n;x");  // a name ends at a semicolon
  EXPECT_STREQ(NodeName(st, -12), "n");
  SetValue(st, GRP_MAIN, S_VNP, "vn");
  EXPECT_STREQ(NodeName(st, Path(st, L_METAL1, 2, {{0, 0}, {5, 0}})), "?");
  EXPECT_EQ(FirstNumber("pin12x3"), 12);
  EXPECT_EQ(FirstNumber("none"), 0);
  EXPECT_EQ(FirstNumber("99999999999999"), INT32_MAX);
  const struct {
    const char* text;
    int layer;
  } suffixes[] = {{"3;49", 49}, {"3;300", 0},   {"3;49abc", 0}, {"3; 49 ", 49}, {"3;", 0},
                  {"3;-5", 0},  {"3;5;7", 5},   {"3;x;7", 0},   {"3;99999999999", 0}};
  for (const auto& k : suffixes) EXPECT_EQ(ConnectorLayerSuffix(k.text), k.layer) << k.text;
}

// A cell's own connector with a layer suffix takes the node of its layer's
// conductor under it, as its pins in the cells above do; without a suffix
// the last object found decides (boxes, then lines, then area paths). A
// pin found on lines (schematic rules) keeps to its suffix too.
TEST(CktTrace, ConnectorSuffixChoosesTheLayerOfItsOwnNode) {
  // At 5,5 a metal 1 box holds -1 and a 4-wide poly path holds -2. The connector's node, and the
  // node of a pin searched on lines, depend on the suffix. ";7" takes metal, and ";5" takes poly.
  // ";2" finds no conductor. No suffix, or ";7x", leaves the path, found last, deciding. The only
  // line there is poly, so the ";7" pin gets 0.
  struct Case {
    const char* text;
    int32_t node, pinOnLines;
  } cases[] = {{"1;7", -1, 0}, {"1;5", -2, -2}, {"1;2", 0, 0}, {"1", -2, -2}, {"1;7x", -2, -2}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.text);
    Engine e;
    CktState& st = e.st;
    StandardTrace(st);
    BoxRec(st, Box(st, L_METAL1, 0, 0, 10, 10))->node = -1;
    PathRec(st, Path(st, L_POLY, 4, {{-5, 5}, {15, 5}}))->node = -2;
    Text(st, L_CONN, 5, 5, k.text);
    ConnectorSearch(st, 0);
    ASSERT_EQ(st.nodes.connCount, 1);
    ConnectorNodesCapture(st);
    EXPECT_EQ(st.nodes.conn[0].node, k.node);
    st.nodes.dev[0] = CktDevice{1, 5, 5, 1, 0, ConnectorLayerSuffix(k.text)};
    st.nodes.devCount = 1;
    LinesAtPoint(st, 1, 5, 5, 0);
    EXPECT_EQ(st.nodes.dev[0].node, k.pinOnLines);
  }
}

// 400 boxes touch in a row, and the first is named A. The abort fires at the first poll, and a Yes
// reply confirms it, so the question comes once and the relax stops before box 400 is reached.
TEST(CktTrace, AbortDuringTracingStopsTheLoops) {
  Engine e;
  CktState& st = e.st;
  StandardTrace(st);
  for (int i = 0; i < 400; i++) TlcMakeB(st, L_METAL1, i * 10, 0, i * 10 + 10, 10);
  BoxRec(st, 1)->node = Text(st, L_NODE, 0, 0, "A");
  e.rec->abortAfterPolls = 0;
  e.rec->answers = {HOST_IDYES, HOST_IDYES};
  NodeRelax(st, 0);
  EXPECT_EQ(st.run.abortFlag, 1);
  EXPECT_EQ(e.Count("Abort Compile ... OK ?"), 1);
  EXPECT_EQ(BoxNode(st, 400), 0);
}

}  // namespace
