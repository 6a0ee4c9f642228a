// Real-world pictures through the texture loader: the kinds that used to be refused or come
// out wrong (16-bit and gamma-tagged PNGs, interlaced 16-bit PNGs, CMYK JPEGs, run-length
// BMPs, grey and alpha TGAs) load; damaged files are refused with the loader's log line.
#include <fstream>
#include <iterator>

#include "corpus.h"
#include "core/log.h"
#include "core/scratch_folder.h"
#include "gpu_test_fixture.h"
#include "graphics/d3d_texture.h"

using TextureCorpus = GpuTest;

TEST_F(TextureCorpus, RealPicturesLoadAndDamagedOnesAreRefusedWithTheirLogLine) {
  SKIP_WITHOUT_CORPUS("pictures");
  ScratchFolder folder;
  const std::string log_path = folder.File("log.txt");
  SetLogPath(log_path.c_str());
  const char* good[] = {"pngsuite/basn2c16.png", "pngsuite/g25n2c08.png", "pngsuite/basi6a16.png",
                        "jpeg/pil_sample_cmyk.jpg", "bmp/good/pal8rle.bmp", "bmp/good/pal4rle.bmp",
                        "tga/200x32_la_bl_rle.tga"};
  for (const char* name : good) {
    D3DTexture* t = nullptr;
    EXPECT_EQ(D3D_LoadTexture(CorpusPath(std::string("pictures/") + name).c_str(), &t, 0, 0, D3DFMT_UNKNOWN,
                              D3DPOOL_MANAGED, 1, 0),
              S_OK)
        << name;
    if (t) t->Release();
  }
  const char* damaged[] = {"pngsuite/xcsn0g01.png", "pngsuite/xd9n2c08.png", "bmp/bad/badrle.bmp",
                           "bmp/bad/rletopdown.bmp", "jpeg/truncated_jpeg.jpg"};
  for (const char* name : damaged) {
    D3DTexture* t = nullptr;
    EXPECT_TRUE(FAILED(D3D_LoadTexture(CorpusPath(std::string("pictures/") + name).c_str(), &t, 0, 0,
                                       D3DFMT_UNKNOWN, D3DPOOL_MANAGED, 1, 0)))
        << name;
    EXPECT_EQ(t, nullptr);
  }
  SetLogPath("");
  const std::string log = ScratchFolder::Read(log_path);
  for (const char* name : damaged)
    EXPECT_NE(log.find(std::string("D3DTexture::Create(file): D3DXERR_INVALIDDATA \"") +
                       CorpusPath(std::string("pictures/") + name) + "\""),
              std::string::npos)
        << name << "\n" << log;
  EXPECT_TRUE(D3D_TextureList().empty());
}
