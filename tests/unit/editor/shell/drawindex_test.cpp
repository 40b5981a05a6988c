// The cut of a redraw to the objects that can show: whatever the view, the
// level's placement and the passes, the canvas gets exactly what a walk of
// every record gives, in the same order; and edits made through the store's
// accessors show in the next redraw.
#include "drawindex.h"
#include "orient.h"
#include "print.h"
#include "render_fixture.h"
#include "swap.h"

namespace {

struct IndexFixture : RenderFixture {
  uint32_t seed = 12345;
  int32_t Rand(int32_t lo, int32_t hi) {
    seed = seed * 1103515245u + 12345u;
    return lo + (int32_t)((seed >> 8) % (uint32_t)(hi - lo + 1));
  }

  // Boxes of every size from a point to the whole field, wide, thin and
  // closed paths, texts in all orientations, a few objects near the ends of
  // the coordinate range, on layers 1..10.
  void Fill() {
    for (int n = 1; n <= 10; ++n) MainSetup.attr[n - 1] = {n, n % 14 + 1, n % 3 == 0 ? 2 : 0};
    for (int i = 0; i < 3000; ++i) {
      int32_t x = Rand(-20000, 20000), y = Rand(-20000, 20000);
      int32_t w = i % 50 == 0 ? Rand(0, 30000) : Rand(0, 400), h = i % 7 == 0 ? 0 : Rand(0, 400);
      if (i % 2) AddBox(Rand(1, 10), x, y, x + w, y + h);
      else AddBox(Rand(1, 10), x + w, y + h, x, y);  // corners either way round
    }
    AddBox(4, INT32_MIN, -5, INT32_MIN + 10, 5);
    AddBox(4, -5, 2147483000, 5, INT32_MAX);
    AddBox(5, INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX);
    for (int i = 0; i < 600; ++i) {
      int32_t x = Rand(-20000, 20000), y = Rand(-20000, 20000);
      std::vector<std::pair<int32_t, int32_t>> pts;
      int n = Rand(1, 5);
      for (int j = 0; j < n; ++j) pts.push_back({x + Rand(-600, 600), y + Rand(-600, 600)});
      int kind = i % 4;
      if (kind == 3) pts.push_back(pts.front());  // a closed polygon
      int32_t width = kind == 0 ? Rand(1, 300) : kind == 1 ? -Rand(1, 300) : 0;
      AddPath(Rand(1, 10), width, pts);
    }
    for (int i = 0; i < 120; ++i)
      AddText(Rand(1, 10), Rand(1, 200), i % 8, Rand(-20000, 20000), Rand(-20000, 20000),
              std::string((size_t)Rand(1, 12), (char)('A' + i % 26)));
  }

  struct Drawn {
    std::vector<RecOp> ops;
    int64_t boxes, paths, texts;
    int32_t smallest;
  };
  Drawn Walk(int indexed, int k) {
    DrawIdx.enabled = indexed;
    canvas.ops.clear();
    Rd.boxesDrawn = Rd.pathsDrawn = Rd.textsDrawn = 0;
    Rd.smallest = (int32_t)Rd.view.width;
    DrawLevelLayers(k);
    DrawIdx.enabled = 1;
    return {canvas.ops, Rd.boxesDrawn, Rd.pathsDrawn, Rd.textsDrawn, Rd.smallest};
  }
  static void Same(const Drawn& a, const Drawn& b, const std::string& what) {
    EXPECT_EQ(a.boxes, b.boxes) << what;
    EXPECT_EQ(a.paths, b.paths) << what;
    EXPECT_EQ(a.texts, b.texts) << what;
    EXPECT_EQ(a.smallest, b.smallest) << what;
    ASSERT_EQ(a.ops.size(), b.ops.size()) << what;
    for (size_t i = 0; i < a.ops.size(); ++i) {
      const RecOp &x = a.ops[i], &y = b.ops[i];
      ASSERT_EQ(x.kind, y.kind) << what << " op " << i;
      ASSERT_EQ(x.paint.colour, y.paint.colour) << what << " op " << i;
      ASSERT_EQ(x.paint.fill, y.paint.fill) << what << " op " << i;
      ASSERT_EQ(x.paint.style, y.paint.style) << what << " op " << i;
      ASSERT_EQ(x.pts.size(), y.pts.size()) << what << " op " << i;
      for (size_t j = 0; j < x.pts.size(); ++j) {
        ASSERT_EQ(x.pts[j].x, y.pts[j].x) << what << " op " << i;
        ASSERT_EQ(x.pts[j].y, y.pts[j].y) << what << " op " << i;
      }
    }
  }
  void Compare(int k, const std::string& what) {
    Drawn all = Walk(0, k);
    Drawn cut = Walk(1, k);
    Same(cut, all, what);
  }
  // Level 0 placed in orientation o at (ox, oy).
  static void Place(int o, int32_t ox, int32_t oy) {
    const int* m = OrientMatrix[o];
    LevelXf& f = Rd.xf[0];
    f.a = m[0];
    f.b = m[1];
    f.c = m[2];
    f.d = m[3];
    f.ox = ox;
    f.oy = oy;
  }
};

struct ViewCase {
  const char* what;
  int32_t cx, cy;
  double width;
  int drawres;
};

const ViewCase kViews[] = {
    {"everything, most objects small", 0, 0, 60000, 1000},
    {"everything, nothing small", 0, 0, 60000, 0},
    {"a quarter", 10000, -10000, 20000, 1000},
    {"a few objects", 1234, -777, 900, 1000},
    {"one unit", 5, 5, 1, 1000},
    {"off every object", 900000, 900000, 1000, 1000},
    {"at the lower end of the range", INT32_MIN + 500, 0, 1000, 1000},
    {"at the upper end of the range", 0, INT32_MAX - 500, 1000, 1000},
};

TEST_F(IndexFixture, OwnObjectsDrawAsAWalkOfEveryRecord) {
  Fill();
  for (const ViewCase& v : kViews) {
    View(v.cx, v.cy, v.width, v.drawres);
    for (int pass = 0; pass < 4; ++pass) {
      Rd.ctrl = pass == 1;
      Rd.fullRes = pass == 2;
      Rd.erasePass = pass == 3;
      Rd.ownFull = pass != 3;
      Compare(-1, std::string(v.what) + " pass " + std::to_string(pass));
    }
    Rd.ctrl = Rd.fullRes = Rd.erasePass = Rd.ownFull = 0;
  }
  // The layers the view leaves out, the reversed order and one layer alone.
  View(0, 0, 15000, 1000);
  LyrView.viewOverride = 0;
  for (int n : {2, 3, 7}) LyrSelSet(&LyrView.view, n);
  MainSetup.reversedraw = 1;
  Compare(-1, "three layers reversed");
  Rw.singleLayer = 1;
  Rw.singleLayerNo = 7;
  Compare(-1, "layer 7 alone");
}

TEST_F(IndexFixture, PlacedObjectsDrawAsAWalkOfEveryRecordInEveryOrientation) {
  Fill();
  Rd.inInst = 1;
  for (int o = 0; o < 8; ++o) {
    Place(o, 7000, -3000);
    for (const ViewCase& v : kViews) {
      View(v.cx, v.cy, v.width, v.drawres);
      Compare(0, std::string(v.what) + " orientation " + std::to_string(o));
    }
  }
}

// The same on a printer's page, straight and turned (where the device's x
// follows the top cell's y): the corners come through the page's matrix.
TEST_F(IndexFixture, PlacedObjectsOnAStraightAndATurnedPageDrawAsAWalkOfEveryRecord) {
  Fill();
  PrintReset();
  Prn.caps.dpiX = Prn.caps.dpiY = 300;
  Prn.caps.pageW = 2400;
  Prn.caps.pageH = 3300;
  Prn.caps.inchW = 8;
  Prn.caps.inchH = 11;
  Prn.haveDc = 1;
  Prn.direct = 1;
  Rd.inInst = 1;
  for (int rotate : {0, 1}) {
    Prn.rotate = rotate;
    for (int o = 0; o < 8; ++o) {
      Place(o, -4000, 9000);
      for (const ViewCase& v : kViews) {
        View(v.cx, v.cy, v.width, v.drawres);
        Prn.scale = PrintFitScale(Rd.view.width);
        PrintPlan p;
        PrintPlanMake(&p, 1000, 1000);
        ASSERT_EQ(p.m[0] == 0, rotate == 1);
        PrintBegin(p);
        Compare(0, std::string(v.what) + " orientation " + std::to_string(o) + " page turned " +
                       std::to_string(rotate));
        PrintEnd();
      }
    }
  }
  PrintReset();
}

// Each edit goes through an accessor the commands use; the redraw after it
// must show the objects as they are now.
struct EditCase {
  const char* what;
  void (*edit)();
};

const EditCase kEdits[] = {
    {"a box moved through its record",
     [] {
       int32_t* r = StoreBoxRec(10);
       r[1] = r[3] = 100;
       r[2] = r[4] = 120;
       r[3] += 50;
       r[4] += 50;
     }},
    {"a box given another layer", [] { StoreBoxSet(9, 0, 11); }},
    {"a box added", [] { AddBox(3, 90, 90, 160, 170); }},
    {"the last box taken away", [] { --Store.boxCount; }},
    {"a path's vertex moved", [] { StoreVertexSet(150, 1, StorePathGet(2, 5)); }},
    {"a path widened", [] { StorePathSet(400, 1, 1); }},
    {"the objects freed and others read", [] {
       StoreFreeObjs();
       Store.boxCount = Store.pathCount = Store.vertexCount = 0;
       AddBox(1, 0, 0, 200, 200);
     }},
};

TEST_F(IndexFixture, EditsShowInTheNextRedraw) {
  for (const EditCase& e : kEdits) {
    StoreReset();
    seed = 777;
    Fill();
    // The few objects around the view's centre, drawn once so that the cut
    // is built, then edited.
    View(120, 120, 600, 1000);
    Walk(1, -1);
    e.edit();
    Compare(-1, e.what);
  }
}

TEST_F(IndexFixture, RedrawsWithoutEditsAndSwapRoundTripsKeepTheCut) {
  Fill();
  Store.currentCell = Store.heldCell = 1;
  View(0, 0, 2000, 1000);
  Walk(1, -1);
  int64_t builds = DrawIdx.builds;
  View(5000, 5000, 300, 1000);
  Walk(1, -1);
  DrawMarkedBoxes(1);
  DrawMarkedPaths(1);
  EXPECT_EQ(DrawIdx.builds, builds);
  // The objects out to the swap file, others through the store, and back.
  ASSERT_EQ(SwapWrite(), 0);
  StoreFreeObjs();
  Store.boxCount = Store.pathCount = Store.vertexCount = 0;
  AddBox(1, 0, 0, 10, 10);
  ASSERT_EQ(SwapRead(), 0);
  Compare(-1, "after the swap file");
  EXPECT_EQ(DrawIdx.builds, builds);
}

}  // namespace
