/*
 * Maps a button id to the name of its help topic and holds the one topic that the next Help
 * command opens. HelpTopicSet looks the id up in the fixed table through HelpTopicOf and, on a
 * match, copies that topic into the global HelpTopic. Ids that are not in the table leave the
 * pending topic as it was.
 */
#include "helptopic.h"

#include <cstdio>

// Row 0 is the Help button itself (the page without a topic); the view
// commands that pan share one topic, and the last row stands for a button
// without an id of its own.
const HelpTopicRow HelpTopicTable[HELP_TOPICS] = {
    {"", 10}, {"Get", 127}, {"Fget", 122}, {"Tget", 156}, {"Cget", 107}, {"Aget", 101}, {"Wget", 164},
    {"Put", 142}, {"Fput", 125}, {"Tput", 158}, {"Cput", 113}, {"Aput", 102}, {"Mov", 133}, {"Qmov", 143},
    {"Wmov", 166}, {"Cmov", 110}, {"Cpy", 114}, {"Rot", 147}, {"Flp", 123}, {"Prev", 141}, {"Pbeg", 139},
    {"Pend", 140}, {"Cut", 117}, {"Join", 130}, {"Vstp", 162}, {"Obj", 134}, {"Text", 155}, {"Add", 100},
    {"Del", 119}, {"Info", 129}, {"Show", 115}, {"Sort", 152}, {"Arc", 103}, {"Attr", 104}, {"Font", 124},
    {"Ccel", 106}, {"Csiz", 116}, {"Clyr", 108}, {"Cwth", 118}, {"Dpth", 121}, {"Tlyr", 157}, {"Tsiz", 159},
    {"Layr", 131}, {"Wdth", 163}, {"Outl", 137}, {"Full", 126}, {"Cnfg", 111}, {"Copy", 112}, {"Smsh", 150},
    {"Udup", 160}, {"Step", 153}, {"Res", 145}, {"Cap", 105}, {"ReSz", 146}, {"Snap", 151}, {"OvSz", 138},
    {"Orig", 136}, {"Swin", 154}, {"Rwin", 148}, {"Grid", 128}, {"Wgrd", 165}, {"Dgrd", 120}, {"View", 161},
    {"Open", 135}, {"Cntr", 27}, {"Fit", 26}, {"Pan", 22}, {"Pan", 25}, {"Pan", 23}, {"Pan", 24},
    {"Xpnd", 28}, {"Zoom", 29}, {"Sdrw", 149}, {"Ldrw", 132}, {"Rdrw", 144}, {"Draw", 31}, {"Last", 30},
    {"Print", 12}, {"Cmd", 109}, {"Show", 202}, {"Copy", 112}, {"Toggles", 700}, {"Toggles", 701},
    {"Toggles", 702}, {"Toggles", 703}, {"Toggles", 704}, {"Toggles", 705}, {"Toggles", 706},
    {"Toggles", 707}, {"Toggles", 708}, {"Toggles", 709}, {"Toggles", 710}, {"Scale", 200}, {"Clone", 201},
    {"Remove", 203}, {"ReName", 204}, {"ReSize", 205}, {"ReRank", 206}, {"ReLayer", 207}, {"Organize", 208},
    {"Import_Export", 300}, {"Import_Export", 301}, {"Import_Export", 14}, {"Import_Export", 15}, {"Sys", 13},
    {"Save", 18}, {"Load", 19}, {"List", 21}, {"Undo", 16}, {"Undo", 17}, {"Run", 11}, {"Recall", 20},
    {"", 0},
};

HelpTopicState HelpTopic;

// The table is scanned from the top, so for an id listed twice, such as 112, the first row
// decides; an id with no row gives null.
const char* HelpTopicOf(int id) {
  for (const HelpTopicRow& r : HelpTopicTable)
    if (r.id == id) return r.topic;
  return nullptr;
}

int HelpTopicSet(int id) {
  const char* t = HelpTopicOf(id);
  if (!t) return 0;
  // snprintf keeps the copy within HELP_TOPIC_SIZE, so a longer topic name is cut to 31 characters
  // and always ends with a terminator.
  snprintf(HelpTopic.topic, sizeof HelpTopic.topic, "%s", t);
  return 1;
}
