// The text form of an edit: every kind reads and prints back canonically, the 1.0 aliases read
// as the plain names, and a bad value is an EditError naming the step and its column.

#include <gtest/gtest.h>

#include <set>

#include "shell/edit.h"

namespace mondoray {
namespace {

// One text form of an edit and the canonical text PrintEdit must give back for it.
struct RoundTrip {
  const char* text;
  const char* canonical;
};

// The canonical form lower-cases names, maps old aliases to plain names and drops trailing zeros
// ("0.370" gives "0.37"). It fills in defaults: "optimize=tiefen,50" gains the default 5, and
// plain "grain" gains size, strength and bias. It leaves out parts equal to their defaults, such
// as base=luminance or red=0. It also puts the parts of mix and tone in a fixed order whatever
// order they were written in.
const RoundTrip kRoundTrips[] = {
    {"select=1,2,30,40", "select=1,2,30,40"},
    {"deselect", "deselect"},
    {"PixelFormat=IE8G", "pixel-format=grey8"},
    {"pixel-format=Grey8", "pixel-format=grey8"},
    {"AdjustGainOffset", "gain-offset"},
    {"WhiteBalance_GrayWorld", "grey-world"},
    {"ConvertToAHGray", "grey"},
    {"mix", "mix"},
    {"mix=base=luminance", "mix"},
    {"mix=Blue=-40,FILTER=Red,film=Tri-X-400", "mix=film=tri-x-400,filter=red,blue=-40"},
    {"mix=orange=+20,weights=30:50.0:20,red=0", "mix=weights=30:50:20,orange=20"},
    {"mix=base=panchromatic,magenta=100,aqua=-100", "mix=base=panchromatic,aqua=-100,magenta=100"},
    {"Contrast2=0.370", "contrast=0.37"},
    {"AutoImageEnhance3=0.35,085", "depth=0.35,85"},
    {"optimize=tiefen,50", "optimise=depth,50,5"},
    {"optimise=contrast,40,7", "optimise=contrast,40,7"},
    {"auto", "auto"},
    {"HistAutoEqualize", "auto-equalize"},
    {"AutoSharp=68,0.035", "sharpen=68,0.035"},
    {"WallisFilter=2,2,50,50,50,10,50,0", "wallis=2,2,50,50,50,10,50,false"},
    {"EdgeMap=0.035,0.9,7,0,yes", "edge-map=0.035,0.9,7,0,true"},
    {"grain", "grain=size=1,strength=40,bias=50"},
    {"grain=Strength=25,size=1.20,seed=7", "grain=size=1.2,strength=25,bias=50,seed=7"},
    {"tone=preset=Sepia", "tone=preset=sepia,strength=100"},
    {"tone=strength=60,preset=selenium", "tone=preset=selenium,strength=60"},
    {"tone=preset=sepia,shadows=26:40,balance=+10", "tone=preset=sepia,balance=10,strength=100"},
    {"tone=highlights=210:20,SHADOWS=360:40,balance=-20,strength=80",
     "tone=shadows=0:40,highlights=210:20,balance=-20,strength=80"},
    {"CurveSpace=Lum", "curve-space=luminance"},
    {"curve=0:0,64.0:40,255:255", "curve=0:0,64:40,255:255"},
    {"curve=Luminance,linear:15:100,mix:0,0:0,255:250,red,0:10,255:255",
     "curve=luminance,linear:15:100,mix:0,0:0,255:250,red,0:10,255:255"},
    {"rotate=90.0", "rotate=90"},
    {"crop", "crop"},
    {"crop=0.1,0.2,0.9,1,10,20,89,99", "crop=0.1,0.2,0.9,1,10,20,89,99"},
    {"resample=2000,-1,Lanczos3", "resample=2000,-1,lanczos3"},
    {"resample=LONG:2000,lanczos3", "resample=long:2000,lanczos3"},
    {"resample=50.0%,5", "resample=50%,lanczos3"},
};

TEST(EditTest, EveryKindReadsAndPrintsCanonically) {
  std::set<std::string> covered;
  for (const RoundTrip& r : kRoundTrips) {
    const Edit edit = ParseEdit(r.text);
    EXPECT_EQ(PrintEdit(edit), r.canonical) << r.text;
    // Reparsing the printed text must give an equal Edit, so printing loses nothing that parsing
    // keeps.
    EXPECT_EQ(ParseEdit(PrintEdit(edit)), edit) << r.text;
    EXPECT_EQ(edit.version, 1);
    covered.insert(edit.kind);
  }
  // Every registered kind must occur in the table, so a new kind needs a round-trip row.
  for (const EditKind& kind : EditKinds()) EXPECT_TRUE(covered.contains(std::string(kind.name))) << kind.name;
  // An explicit "@1" reads the same as no version at all.
  EXPECT_EQ(ParseEdit("depth@1=0.35,85"), ParseEdit("depth=0.35,85"));
}

// Column is a zero-based offset into the text. In "select=1,2,x,4", "select=" takes offsets 0 to
// 6, "1" is 7, "," is 8, "2" is 9 and "," is 10, so the bad "x" sits at 11. A wrong step name or a
// wrong argument count points at 0.
struct Bad {
  const char* text;
  size_t column;
  const char* message;  // a part of it
};

TEST(EditTest, BadValuesNameTheStepTheArgumentAndTheColumn) {
  // The mix, tone and grain errors point at the start of the offending part, for example 4 for the
  // first part after "mix=".
  const Bad bad[] = {
      {"nonsense=1", 0, "unknown step \"nonsense\""},
      {"select=1,2,3", 0, "step select takes 4 argument(s), got 3"},
      {"select=1,2,x,4", 11, "step select: argument 3 (X2) is \"x\", expected a whole number"},
      {"depth=0.35,2000", 11, "argument 2 (SATURATION) is \"2000\""},
      {"optimise=blur,50", 9, "argument 1 (FILTER) is \"blur\""},
      {"curve=0:0,300:1", 10, "argument 2 (X:Y) is \"300:1\""},
      {"curve=0:0", 6, "takes at least 2 points"},
      {"resample=10,-2,nearest", 12, "argument 2 (H) is \"-2\""},
      {"resample=10,10,sharp", 15, "(FILTER) is \"sharp\""},
      {"resample=long:0,lanczos3", 9, "(long:N)"},
      {"crop=0.5,0,0.4,1,0,0,1,1", 11, "argument 3 (R)"},
      {"wallis=2,2,50,50,50,10,50,maybe", 26, "(THRESHOLDING) is \"maybe\""},
      {"depth@2=0.35,85", 6, "no version 2"},
      {"mix=film=tri-x-400,filter=pink", 19, "(filter=NAME) is \"filter=pink\", expected one of none, red,"},
      {"mix=film=hp6", 4, "a film: tri-x-400,"},
      {"mix=blue=-101", 4, "(blue=N) is \"-101\""},
      {"mix=weights=100:-100:0", 4, "not within 1 of 0"},
      {"mix=weights=1:2", 4, "three percentages"},
      {"mix=film=hp5,base=luminance", 13, "one base"},
      {"mix=sky=-40", 4, "a colour slider red, orange,"},
      {"tone=preset=rose", 5, "(preset=NAME) is \"preset=rose\", expected one of sepia, selenium,"},
      {"tone=strength=50,shadows=400:10", 17, "(shadows=H:S) is \"shadows=400:10\", expected a hue from 0 to 360"},
      {"tone=strength=101", 5, "(strength=N) is \"101\""},
      {"tone=balance=5,balance=6", 15, "each part once"},
      {"tone=warmth=5", 5, "expected preset=NAME, shadows=H:S"},
      {"grain=size=0", 6, "(size=N) is \"0\", expected a number from 0.1 to 20"},
      {"grain=strength=20,seed=-1", 18, "(seed=N) is \"-1\", expected a whole number from 0 to"},
      {"grain=grit", 6, "expected size=N, strength=N, bias=N or seed=N"},
  };
  // ParseEdit must throw EditError. If it returns, ADD_FAILURE records the case, and an exception
  // of any other type escapes and fails the test.
  for (const Bad& b : bad) {
    try {
      ParseEdit(b.text);
      ADD_FAILURE() << "no error for " << b.text;
    } catch (const EditError& e) {
      EXPECT_EQ(e.Column(), b.column) << b.text << ": " << e.what();
      // The message only has to contain the expected text, so the wording around it can change.
      EXPECT_NE(std::string(e.what()).find(b.message), std::string::npos) << e.what();
    }
  }
}

// Each kind must have a help line with its name indented by two spaces.
TEST(EditTest, HelpHasALineForEveryKind) {
  const std::string help = EditHelp();
  for (const EditKind& kind : EditKinds())
    EXPECT_NE(help.find("  " + std::string(kind.name)), std::string::npos) << kind.name;
}

}  // namespace
}  // namespace mondoray
