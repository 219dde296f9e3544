#pragma once
// Submits a DrawList to OpenGL 3.3 core: the shapes instanced per kind and lit, then the UI as
// textured quads in pixels. Needs a current context; one renderer per context.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/log.h"
#include "platform/sdl/draw_list.h"
#include "platform/sdl/fonts.h"
#include "platform/sdl/gl_api.h"

namespace aisle::sdl {

enum class GlFlavour { Desktop33, Es30 };

// The shader header for a flavour: the rest of every shader is shared.
std::string shaderPrelude(GlFlavour flavour);

struct SubmitStats {
    int drawCalls = 0;
    int instances = 0;
    int uiQuads = 0;
};

class GlRenderer {
  public:
    // Throws std::runtime_error naming what failed (a missing entry point, a shader that does
    // not compile) so the window can say it in one line.
    GlRenderer(Log& log, FontPaths fonts = {}, GlFlavour flavour = GlFlavour::Desktop33);
    // With a given table instead of the current context's (Gl::inert() for no GPU at all).
    GlRenderer(Log& log, const Gl& table, FontPaths fonts = {},
               GlFlavour flavour = GlFlavour::Desktop33);
    ~GlRenderer();
    GlRenderer(const GlRenderer&) = delete;
    GlRenderer& operator=(const GlRenderer&) = delete;

    void submit(const DrawList& list);
    const SubmitStats& stats() const { return stats_; }

    // The pixels just drawn (before the swap), rows top to bottom, RGB.
    void readPixels(int width, int height, std::vector<std::uint8_t>& rgb);

    // Waits until the GPU has done everything submitted (benchmarks).
    void finish() { gl_.Finish(); }

    std::size_t cachedTextures() const { return textCache_.size(); }

  private:
    struct MeshBuffers {
        GLuint vao = 0, vbo = 0, ibo = 0;
        GLsizei indexCount = 0;
    };
    struct Texture {
        GLuint id = 0;
        int width = 0, height = 0;
        std::uint64_t lastUsed = 0;
    };
    struct UiVertex {
        float x, y, u, v;
        float r, g, b, a;
        float lx, ly, hx, hy;  // position from the quad's centre, the quad's half size
        float radius, ring;
    };
    struct TerrainBuffers {
        std::weak_ptr<const TerrainData> data;
        std::uint64_t revision = 0;
        std::uint64_t lastUsed = 0;
        MeshBuffers mesh;
    };
    void setUp(GlFlavour flavour);
    void makeMesh(MeshBuffers& m, int kind);
    void deleteMesh(MeshBuffers& m);
    // A mesh's buffers made and its vertices uploaded, its vertex array left bound for the
    // attributes; then its indices and the per-instance attributes every mesh shares.
    void beginMesh(MeshBuffers& m, const void* vertices, std::size_t bytes);
    void endMesh(MeshBuffers& m, const void* indices, std::size_t indexSize, std::size_t count);
    const MeshBuffers& terrainBuffers(const std::shared_ptr<const TerrainData>& data);
    void drawShapes(const DrawList& list);
    void drawUi(const DrawList& list);
    void quad(const PixelRect& r, float u0, float v0, float u1, float v1, Color c, float radius,
              float ring = 0);
    const Texture* textTexture(const UiDraw& d);
    const Texture* pictureTexture(const PictureSource& source);
    Texture upload(const Bitmap& b, bool mipmaps);
    void evictTextures();

    Gl gl_;
    Fonts fonts_;
    GLuint shapeProgram_ = 0, uiProgram_ = 0;
    GLint uViewProj_ = -1, uEye_ = -1, uLightDir_ = -1, uLightColor_ = -1, uAmbient_ = -1,
          uUiProj_ = -1, uUiTex_ = -1;
    enum MeshKind {
        kBox,
        kSphere,
        kSphereCoarse,
        kSphereLow,
        kCylinder,
        kCylinderCoarse,
        kCylinderLow,
        kMeshes
    };
    MeshBuffers meshes_[kMeshes];
    std::vector<TerrainBuffers> terrains_;
    std::vector<std::pair<float, std::uint32_t>> order_;  // distance squared, shape index
    std::vector<float> runs_[2][kMeshes];                 // opaque, see-through
    GLuint instanceVbo_ = 0;
    std::size_t instanceCapacity_ = 0;
    std::vector<float> instances_;
    GLuint uiVao_ = 0, uiVbo_ = 0;
    std::size_t uiCapacity_ = 0;
    struct UiRun {
        GLuint texture;
        PixelRect clip;
        std::size_t first, count;  // vertices
    };
    std::vector<UiVertex> uiVertices_;
    std::vector<UiRun> uiRuns_;
    GLuint white_ = 0;
    std::unordered_map<std::string, Texture> textCache_;
    std::map<PictureSource, Texture> pictures_;  // id 0: tried, and it cannot be drawn
    std::uint64_t frame_ = 0;
    SubmitStats stats_;
};

}  // namespace aisle::sdl
