/*
 * Puts one case from a fixed path through protect and restore and prints the input and both
 * results for reading.
 */
#include "editor/customtags/tests/CustomTagsRig.h"
#include <fstream>
#include <iostream>
#include <sstream>
using namespace scrivane;
using namespace scrivane::testing;
TEST(Scratch, Print) {
    std::ifstream f("/tmp/i51case", std::ios::binary); std::stringstream ss; ss << f.rdbuf(); std::string all = ss.str();
    // The first byte's low three bits pick the settings: '6' (0x36) gives 6, so cleanhtml and
    // hideobject false.
    int mode = all[0] & 7; std::string in = all.substr(1);
    std::string cfg = std::string("<config><features><standard publish=\"") + ((mode & 2) ? "cleanhtml" : "xhtml") + "\"/><clean hideobject=\"" + ((mode & 4) ? "false" : "true") + "\"/></features></config>";
    TagsRig rig(cfg, mode & 1);
    std::string p = rig.protect(in);
    std::cout << "mode " << mode << "\n" << in << "\n  => " << p << "\n  <= " << rig.restore(p) << "\n";
}
