/*
 * Draws a frame in two passes: lit 3D shapes and terrain first, then the UI on top as textured
 * quads in pixels. Each pass gathers its data on the CPU, uploads it once and then issues one draw
 * per run of things that share state. Meshes are built once at start, while text, pictures and
 * terrain get their GPU copies when first drawn and are found again in caches. The frame counter
 * is stepped before anything is drawn, and both the cache stamps and the eviction after drawing
 * depend on it. Each pass switches off the GL state it enabled, because the next pass and the next
 * clear rely on that.
 */
#include "platform/sdl/gl_renderer.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "platform/sdl/matrix.h"
#include "platform/sdl/shape_mesh.h"
#include "platform/sdl/terrain_mesh.h"

namespace aisle::sdl {

namespace {

// Shaders use only what GLSL 3.30 and GLSL ES 3.00 share; the prelude adds the version line.
// Lit per vertex: flat boxes lose nothing and a software rasteriser (or a phone) saves the
// per-pixel work, which is most of a frame.
constexpr const char* kShapeVertex = R"(
layout(location = 0) in vec3 a_pos;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec3 i_pos;
layout(location = 3) in vec3 i_scale;
layout(location = 4) in vec4 i_rot;  // w, x, y, z
layout(location = 5) in vec4 i_color;
layout(location = 6) in vec4 i_shade;  // specular, shininess, emissive, wrap
layout(location = 7) in vec4 a_color;  // per vertex (terrain); white for the shapes
uniform mat4 u_viewProj;
uniform vec3 u_eye;
uniform vec3 u_lightDir;
uniform vec3 u_lightColor;
uniform float u_ambient;
out vec4 v_color;
vec3 rotate(vec4 q, vec3 v) {
    vec3 t = 2.0 * cross(q.yzw, v);
    return v + q.x * t + cross(q.yzw, t);
}
void main() {
    vec3 p = i_pos + rotate(i_rot, a_pos * i_scale);
    vec3 s = max(abs(i_scale), vec3(1e-4)) * sign(i_scale + vec3(1e-9));
    vec3 n = normalize(rotate(i_rot, a_normal / s));
    vec3 l = normalize(-u_lightDir);
    float ndl = dot(n, l);
    float diffuse = max((ndl + i_shade.w) / (1.0 + i_shade.w), 0.0);
    vec3 h = normalize(l + normalize(u_eye - p));
    float specular = ndl > 0.0 ? i_shade.x * pow(max(dot(n, h), 0.0), i_shade.y) : 0.0;
    // Sky above, warm floor bounce below: shapes read well even on their shadow side.
    vec3 sky = mix(vec3(0.62, 0.56, 0.5), vec3(1.0, 1.0, 1.04), 0.5 + 0.5 * n.y);
    vec4 base = i_color * a_color;
    vec3 lit = base.rgb * (u_ambient * sky + diffuse * u_lightColor * (1.0 - 0.5 * u_ambient))
             + specular * u_lightColor;
    v_color = vec4(mix(lit, base.rgb, i_shade.z), base.a);
    gl_Position = u_viewProj * vec4(p, 1.0);
}
)";

// The light is already in the interpolated colour, so there is nothing left to compute per pixel.
constexpr const char* kShapeFragment = R"(
in vec4 v_color;
out vec4 fragColor;
void main() {
    fragColor = v_color;
}
)";

// Positions arrive in pixels and u_proj takes them to clip space. The box and radius values pass
// through so that the fragment stage can measure its distance to the quad's edge.
constexpr const char* kUiVertex = R"(
layout(location = 0) in vec2 a_pos;
layout(location = 1) in vec2 a_uv;
layout(location = 2) in vec4 a_color;
layout(location = 3) in vec4 a_box;  // from the centre; half size
layout(location = 4) in vec2 a_radius;  // corner radius, outline width (0: filled)
uniform mat4 u_proj;
out vec2 v_uv;
out vec4 v_color;
out vec4 v_box;
out vec2 v_radius;
void main() {
    v_uv = a_uv;
    v_color = a_color;
    v_box = a_box;
    v_radius = a_radius;
    gl_Position = u_proj * vec4(a_pos, 0.0, 1.0);
}
)";

// Rounded corners and outlines come from d, the signed distance in pixels to the rounded edge,
// negative inside. With half size 50 by 20 and radius 8, the point (49.5, 0) gives q = (7.5, -12)
// and d = -0.5, so full coverage; half a pixel outside the edge it reaches zero. An outline also
// fades out where d falls below minus its width, which leaves the middle empty. Quads with both
// values zero skip all this and keep the texture's own alpha.
constexpr const char* kUiFragment = R"(
in vec2 v_uv;
in vec4 v_color;
in vec4 v_box;
in vec2 v_radius;
uniform sampler2D u_tex;
out vec4 fragColor;
void main() {
    vec4 c = texture(u_tex, v_uv) * v_color;
    if (v_radius.x > 0.0 || v_radius.y > 0.0) {
        vec2 q = abs(v_box.xy) - (v_box.zw - vec2(v_radius.x));
        float d = length(max(q, vec2(0.0))) + min(max(q.x, q.y), 0.0) - v_radius.x;
        c.a *= clamp(0.5 - d, 0.0, 1.0);
        if (v_radius.y > 0.0) c.a *= clamp(0.5 + d + v_radius.y, 0.0, 1.0);
    }
    fragColor = c;
}
)";

// Fine and coarse versions of the round meshes; a shape smaller than this fraction of its
// distance gets the coarse one.
constexpr float kCoarseBelow = 0.07f;
// Position 3, scale 3, rotation 4, colour 4, shading 4. pushInstance and the attribute sizes in
// drawShapes must change together with this number.
constexpr int kFloatsPerInstance = 18;
constexpr GLuint kVertexColor = 7;  // the attribute of a vertex's own colour
// How the ground is lit: matte, a little light round the far side of the bumps.
constexpr Shading kGround{0.04f, 6, 0, 0.15f};
// Text textures not drawn for this many frames are dropped (a countdown makes a new one a second).
constexpr std::uint64_t kTextKeepFrames = 90;

// Appends one instance in the order of shader attributes 2 to 6. The quaternion goes w first,
// because the shader takes q.x as the scalar part and q.yzw as the axis part.
void pushInstance(std::vector<float>& out, Vec3 p, Vec3 s, Quat q, Color c, const Shading& sh) {
    const float v[kFloatsPerInstance] = {p.x, p.y, p.z,         s.x,          s.y,         s.z,
                                         q.w, q.x, q.y,         q.z,          c.r,         c.g,
                                         c.b, c.a, sh.specular, sh.shininess, sh.emissive, sh.wrap};
    out.insert(out.end(), std::begin(v), std::end(v));
}

}  // namespace

// The result has to come first in the source, since GLSL accepts nothing but comments and white
// space before #version. ES also has no default float precision in fragment shaders, so one is
// declared for it.
std::string shaderPrelude(GlFlavour flavour) {
    return flavour == GlFlavour::Es30 ? "#version 300 es\nprecision highp float;\n"
                                      : "#version 330 core\n";
}

namespace {

// Returns a shader the caller must delete. On failure the shader is deleted here and the driver's
// log, cut to fit the buffer, goes into the exception; what names the program in that message.
GLuint compile(const Gl& gl, GLenum type, const std::string& prelude, const char* body,
               const char* what) {
    GLuint s = gl.CreateShader(type);
    const std::string src = prelude + body;
    const char* text = src.c_str();
    // The null length array tells GL that the text ends at its terminator; src must stay alive
    // until this call has copied it.
    gl.ShaderSource(s, 1, &text, nullptr);
    gl.CompileShader(s);
    GLint ok = 0;
    gl.GetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char info[1024] = {};
        gl.GetShaderInfoLog(s, sizeof info, nullptr, info);
        gl.DeleteShader(s);
        throw std::runtime_error(std::string("the ") + what + " shader does not compile: " + info);
    }
    return s;
}

GLuint link(const Gl& gl, const std::string& prelude, const char* vs, const char* fs,
            const char* what) {
    GLuint v = compile(gl, GL_VERTEX_SHADER, prelude, vs, what);
    GLuint f = compile(gl, GL_FRAGMENT_SHADER, prelude, fs, what);
    GLuint p = gl.CreateProgram();
    gl.AttachShader(p, v);
    gl.AttachShader(p, f);
    gl.LinkProgram(p);
    // Deleting an attached shader only marks it: GL frees it when the program goes, so the
    // program's deletion is enough to clean up later.
    gl.DeleteShader(v);
    gl.DeleteShader(f);
    GLint ok = 0;
    gl.GetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        char info[1024] = {};
        gl.GetProgramInfoLog(p, sizeof info, nullptr, info);
        gl.DeleteProgram(p);
        throw std::runtime_error(std::string("the ") + what + " shaders do not link: " + info);
    }
    return p;
}

}  // namespace

// Entry points are loaded from the current context, so one must be current before construction.
// Nothing may call GL until load has succeeded.
GlRenderer::GlRenderer(Log& log, FontPaths fonts, GlFlavour flavour)
    : fonts_(log, std::move(fonts)) {
    std::string missing;
    if (!gl_.load(missing)) throw std::runtime_error("OpenGL lacks " + missing);
    setUp(flavour);
}

// Takes the table as given and loads nothing; from there on both constructors share setUp.
GlRenderer::GlRenderer(Log& log, const Gl& table, FontPaths fonts, GlFlavour flavour)
    : gl_(table), fonts_(log, std::move(fonts)) {
    setUp(flavour);
}

// Builds what lasts for the renderer's lifetime: programs, uniform locations, shape meshes, the UI
// vertex layout and the white texture. It expects a filled gl_ and runs once, as it overwrites the
// handles without freeing any.
void GlRenderer::setUp(GlFlavour flavour) {
    const std::string prelude = shaderPrelude(flavour);
    shapeProgram_ = link(gl_, prelude, kShapeVertex, kShapeFragment, "shape");
    uiProgram_ = link(gl_, prelude, kUiVertex, kUiFragment, "UI");
    uViewProj_ = gl_.GetUniformLocation(shapeProgram_, "u_viewProj");
    uEye_ = gl_.GetUniformLocation(shapeProgram_, "u_eye");  // all in the vertex stage
    uLightDir_ = gl_.GetUniformLocation(shapeProgram_, "u_lightDir");
    uLightColor_ = gl_.GetUniformLocation(shapeProgram_, "u_lightColor");
    uAmbient_ = gl_.GetUniformLocation(shapeProgram_, "u_ambient");
    uUiProj_ = gl_.GetUniformLocation(uiProgram_, "u_proj");
    uUiTex_ = gl_.GetUniformLocation(uiProgram_, "u_tex");

    gl_.GenBuffers(1, &instanceVbo_);
    for (int k = 0; k < kMeshes; ++k) makeMesh(meshes_[k], k);
    // The shapes' meshes have no colour of their own: they read this one, white.
    gl_.VertexAttrib4f(kVertexColor, 1, 1, 1, 1);

    gl_.GenVertexArrays(1, &uiVao_);
    gl_.GenBuffers(1, &uiVbo_);
    gl_.BindVertexArray(uiVao_);
    gl_.BindBuffer(GL_ARRAY_BUFFER, uiVbo_);
    const auto stride = static_cast<GLsizei>(sizeof(UiVertex));
    auto at = [](std::size_t floats) {
        return reinterpret_cast<const void*>(floats * sizeof(float));
    };
    // Floats per attribute, in the order of UiVertex's members and of the locations in kUiVertex.
    // They add up to 14, the whole vertex, and start at floats 0, 2, 4, 8 and 12.
    const GLint sizes[5] = {2, 2, 4, 4, 2};
    std::size_t offset = 0;
    for (GLuint i = 0; i < 5; ++i) {
        gl_.EnableVertexAttribArray(i);
        gl_.VertexAttribPointer(i, sizes[i], GL_FLOAT, GL_FALSE, stride, at(offset));
        offset += static_cast<std::size_t>(sizes[i]);
    }
    gl_.BindVertexArray(0);

    // Plain rectangles sample this single texel, which multiplies their colour by one, so they
    // share a program with text and pictures and need no shader switch.
    const std::uint8_t white[4] = {255, 255, 255, 255};
    gl_.GenTextures(1, &white_);
    gl_.BindTexture(GL_TEXTURE_2D, white_);
    gl_.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    // The default minifying filter expects mipmaps; without this the one-level texture would be
    // incomplete and would not sample as white.
    gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
}

// The context has to be current still, since every handle here is released through it. Pictures
// that could not be drawn hold id 0 and own no texture.
GlRenderer::~GlRenderer() {
    for (auto& [key, t] : textCache_) gl_.DeleteTextures(1, &t.id);
    for (auto& [source, t] : pictures_)
        if (t.id) gl_.DeleteTextures(1, &t.id);
    gl_.DeleteTextures(1, &white_);
    for (auto& m : meshes_) deleteMesh(m);
    for (auto& t : terrains_) deleteMesh(t.mesh);
    gl_.DeleteBuffers(1, &instanceVbo_);
    gl_.DeleteBuffers(1, &uiVbo_);
    gl_.DeleteVertexArrays(1, &uiVao_);
    gl_.DeleteProgram(shapeProgram_);
    gl_.DeleteProgram(uiProgram_);
}

// The last branch is the coarse cylinder. Attribute 7 is left disabled here, so these meshes read
// the constant white set in setUp instead of a colour array.
void GlRenderer::makeMesh(MeshBuffers& m, int kind) {
    const Mesh mesh = kind == kBox            ? unitBox()
                      : kind == kSphere       ? unitSphere(10, 16)
                      : kind == kSphereCoarse ? unitSphere(5, 8)
                      : kind == kSphereLow    ? unitSphere(4, 6)
                      : kind == kCylinder     ? unitCylinder(16)
                      : kind == kCylinderLow  ? unitCylinder(6)
                                              : unitCylinder(8);
    beginMesh(m, mesh.vertices.data(), mesh.vertices.size() * sizeof(MeshVertex));
    const auto stride = static_cast<GLsizei>(sizeof(MeshVertex));
    gl_.EnableVertexAttribArray(0);
    gl_.VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
    gl_.EnableVertexAttribArray(1);
    gl_.VertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride,
                            reinterpret_cast<const void*>(3 * sizeof(float)));
    // The 16-bit indices must match the GL_UNSIGNED_SHORT that drawShapes passes for these meshes;
    // terrain uses 32-bit ones.
    endMesh(m, mesh.indices.data(), sizeof(std::uint16_t), mesh.indices.size());
}

// Overwrites the handles in m without deleting them, so m must be empty; terrainBuffers calls
// deleteMesh first when it reuses an entry.
void GlRenderer::beginMesh(MeshBuffers& m, const void* vertices, std::size_t bytes) {
    gl_.GenVertexArrays(1, &m.vao);
    gl_.GenBuffers(1, &m.vbo);
    gl_.GenBuffers(1, &m.ibo);
    gl_.BindVertexArray(m.vao);
    gl_.BindBuffer(GL_ARRAY_BUFFER, m.vbo);
    gl_.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(bytes), vertices, GL_STATIC_DRAW);
}

void GlRenderer::endMesh(MeshBuffers& m, const void* indices, std::size_t indexSize,
                         std::size_t count) {
    // The element buffer binding is stored in the vertex array, so this must happen while the one
    // from beginMesh is still bound.
    gl_.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ibo);
    gl_.BufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(count * indexSize), indices,
                   GL_STATIC_DRAW);
    m.indexCount = static_cast<GLsizei>(count);
    // A divisor of 1 makes attributes 2 to 6 advance once per instance rather than per vertex.
    // Only that is fixed here; where they read from is set before each draw by instanceAttributes
    // in drawShapes.
    for (GLuint i = 2; i <= 6; ++i) {
        gl_.EnableVertexAttribArray(i);
        gl_.VertexAttribDivisor(i, 1);
    }
    gl_.BindVertexArray(0);
}

// GL ignores name 0 and m is reset afterwards, so calling this on an empty or already deleted mesh
// does nothing.
void GlRenderer::deleteMesh(MeshBuffers& m) {
    gl_.DeleteBuffers(1, &m.vbo);
    gl_.DeleteBuffers(1, &m.ibo);
    gl_.DeleteVertexArrays(1, &m.vao);
    m = {};
}

// Returns the mesh for this terrain, building it on first use and again whenever the revision
// differs. The data must not be null. The reference points into a vector that a later call may
// grow, so finish with one terrain before asking for the next.
const GlRenderer::MeshBuffers& GlRenderer::terrainBuffers(
    const std::shared_ptr<const TerrainData>& data) {
    // Comparing through lock() means an entry whose data has died cannot match new data that
    // happens to get the same address.
    auto it = std::find_if(terrains_.begin(), terrains_.end(),
                           [&](const TerrainBuffers& t) { return t.data.lock() == data; });
    if (it != terrains_.end() && it->revision == data->revision()) {
        it->lastUsed = frame_;
        return it->mesh;
    }
    if (it == terrains_.end()) it = terrains_.emplace(terrains_.end());
    // Frees the old buffers when the revision changed; for an entry just added there is nothing to
    // free.
    deleteMesh(it->mesh);
    const TerrainMesh mesh = terrainMesh(*data);
    MeshBuffers& m = it->mesh;
    beginMesh(m, mesh.vertices.data(), mesh.vertices.size() * sizeof(TerrainVertex));
    const auto stride = static_cast<GLsizei>(sizeof(TerrainVertex));
    auto at = [](std::size_t floats) {
        return reinterpret_cast<const void*>(floats * sizeof(float));
    };
    gl_.EnableVertexAttribArray(0);
    gl_.VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, at(0));
    gl_.EnableVertexAttribArray(1);
    gl_.VertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, at(3));
    // Unlike the shapes, terrain has a colour per vertex: it follows three floats of position and
    // three of normal, hence the offset of 6.
    gl_.EnableVertexAttribArray(kVertexColor);
    gl_.VertexAttribPointer(kVertexColor, 4, GL_FLOAT, GL_FALSE, stride, at(6));
    endMesh(m, mesh.indices.data(), sizeof(std::uint32_t), mesh.indices.size());
    it->data = data;
    it->revision = data->revision();
    it->lastUsed = frame_;
    return m;
}

// Draws one complete frame and resets the statistics to count only that frame. Presenting it is
// left to the caller.
void GlRenderer::submit(const DrawList& list) {
    // Stepped first so that everything drawn below is stamped with this frame and the eviction
    // further down keeps it.
    ++frame_;
    stats_ = {};
    gl_.Viewport(0, 0, list.width, list.height);
    const Color bg = list.view.background;
    gl_.ClearColor(bg.r, bg.g, bg.b, 1);
    // Clearing depth obeys the depth mask, so writing must be on or the old depths would stay.
    gl_.DepthMask(GL_TRUE);
    gl_.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (list.view.hasCamera && (!list.shapes.empty() || !list.terrains.empty())) drawShapes(list);
    drawUi(list);
    // Checking every 30th frame spreads the cost. A text texture last used in frame 29 goes at
    // 120, one last used in frame 30 at 150, so it lives 91 to 120 frames after its last use.
    if (frame_ % 30 == 0) evictTextures();
    // A terrain's mesh goes with its data, or once it has not been drawn for a while.
    std::erase_if(terrains_, [&](TerrainBuffers& t) {
        if (!t.data.expired() && frame_ - t.lastUsed < kTextKeepFrames) return false;
        deleteMesh(t.mesh);
        return true;
    });
}

// Sorts the shapes by distance, splits them into runs per mesh, uploads all instances at once and
// draws the opaque runs, the terrain, then the see-through runs. submit calls it only with a
// camera and at least one shape or terrain.
void GlRenderer::drawShapes(const DrawList& list) {
    const SceneView& v = list.view;
    // Opaque shapes front to back (what is hidden costs little), see-through ones back to
    // front (so they blend right); each side in runs of one mesh, drawn instanced.
    order_.clear();
    for (std::size_t i = 0; i < list.shapes.size(); ++i) {
        const Vec3 d = list.shapes[i].position - v.eye;
        // The squared distance sorts the same as the distance and saves a square root per shape.
        order_.push_back({d.dot(d), static_cast<std::uint32_t>(i)});
    }
    std::sort(order_.begin(), order_.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    // Clearing keeps each vector's memory, so a steady scene stops allocating after its first
    // frames.
    for (auto& side : runs_)
        for (auto& r : side) r.clear();
    auto emit = [&](int side, const ShapeDraw& d, float dist2) {
        auto& run = runs_[side];
        const Vec3 e = d.extents;
        // Small on screen: the coarse mesh looks the same and costs a third.
        const float size = std::max({std::abs(e.x), std::abs(e.y), std::abs(e.z)});
        // Both sides are squared to match dist2. A shape of size 1 at distance 20 gives 1 < 0.0049
        // * 400 = 1.96 and is coarse; at distance 10 the right side is 0.49 and it stays fine. A
        // lowPoly shape ignores this and uses the low mesh at any distance.
        const bool coarse = size * size < kCoarseBelow * kCoarseBelow * dist2;
        const int sphere = d.lowPoly ? kSphereLow : coarse ? kSphereCoarse : kSphere;
        const int cylinder = d.lowPoly ? kCylinderLow : coarse ? kCylinderCoarse : kCylinder;
        switch (d.kind) {
            case ShapeKind::Box:
                pushInstance(run[kBox], d.position, e, d.rotation, d.color, d.shading);
                break;
            case ShapeKind::Sphere:
                pushInstance(run[sphere], d.position, e, d.rotation, d.color, d.shading);
                break;
            case ShapeKind::Cylinder:
                pushInstance(run[cylinder], d.position, e, d.rotation, d.color, d.shading);
                break;
            case ShapeKind::Capsule: {
                // A cylinder between two spheres, so the ends stay round whatever the
                // proportions.
                const float r = std::min(std::abs(e.x), std::abs(e.z)) * 0.5f;
                // For extents (1, 3, 1), r is 0.5 and the body 2, so the spheres sit 1 above and
                // below the centre and the whole is 3 tall. If the height is below 2r the body is
                // 0 and both spheres meet at the centre.
                const float body = std::max(std::abs(e.y) - 2 * r, 0.f);
                const Vec3 up = d.rotation.rotate({0, body * 0.5f, 0});
                pushInstance(run[cylinder], d.position, {e.x, body, e.z}, d.rotation, d.color,
                             d.shading);
                for (Vec3 end : {d.position + up, d.position - up})
                    pushInstance(run[sphere], end, {e.x, 2 * r, e.z}, d.rotation, d.color,
                                 d.shading);
                break;
            }
        }
    };
    // One sorted order serves both sides: forwards for opaque shapes, backwards for see-through
    // ones. The two alpha tests are opposites, with a small tolerance for an alpha that rounding
    // left just under 1.
    for (const auto& [dist2, i] : order_)
        if (list.shapes[i].color.a >= 0.999f) emit(0, list.shapes[i], dist2);
    for (auto it = order_.rbegin(); it != order_.rend(); ++it)
        if (list.shapes[it->second].color.a < 0.999f) emit(1, list.shapes[it->second], it->first);

    instances_.clear();
    // Where each run starts in instances_, counted in floats. The runs are joined into one array
    // so that a single upload serves every draw of the pass.
    std::size_t offsets[2][kMeshes];
    for (int side = 0; side < 2; ++side)
        for (int k = 0; k < kMeshes; ++k) {
            offsets[side][k] = instances_.size();
            instances_.insert(instances_.end(), runs_[side][k].begin(), runs_[side][k].end());
        }
    // Each terrain is one instance of its own mesh, placed at its corner, in its layers' colours.
    const std::size_t terrainOffset = instances_.size();
    // Added in list order after all the runs, so terrain i starts at terrainOffset + i *
    // kFloatsPerInstance. White leaves the vertex colours as they are.
    for (const TerrainDraw& t : list.terrains)
        pushInstance(instances_, t.position, {1, 1, 1}, {}, {1, 1, 1, 1}, kGround);

    gl_.BindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
    const std::size_t bytes = instances_.size() * sizeof(float);
    if (bytes > instanceCapacity_) {
        instanceCapacity_ = std::max(bytes, instanceCapacity_ * 2);
        gl_.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instanceCapacity_), nullptr,
                       GL_STREAM_DRAW);
    } else {
        // Orphan last frame's copy so the driver need not wait for it.
        gl_.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instanceCapacity_), nullptr,
                       GL_STREAM_DRAW);
    }
    gl_.BufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), instances_.data());

    // A window of zero height would divide by zero here.
    const float aspect = list.height > 0 ? float(list.width) / float(list.height) : 1.f;
    // The product applies right to left: the view matrix moves world points into camera space,
    // then the projection is applied.
    const Mat4 viewProj =
        perspective(v.fieldOfView, aspect, v.nearPlane, v.farPlane) * viewMatrix(v.eye, v.rotation);
    gl_.UseProgram(shapeProgram_);
    gl_.UniformMatrix4fv(uViewProj_, 1, GL_FALSE, viewProj.m.data());
    const float eye[3] = {v.eye.x, v.eye.y, v.eye.z};
    const float dir[3] = {v.lightDirection.x, v.lightDirection.y, v.lightDirection.z};
    const float col[3] = {v.lightColor.r, v.lightColor.g, v.lightColor.b};
    gl_.Uniform3fv(uEye_, 1, eye);
    gl_.Uniform3fv(uLightDir_, 1, dir);
    gl_.Uniform3fv(uLightColor_, 1, col);
    gl_.Uniform1f(uAmbient_, v.ambient);

    gl_.Enable(GL_DEPTH_TEST);
    gl_.DepthFunc(GL_LEQUAL);
    gl_.Enable(GL_CULL_FACE);
    gl_.CullFace(GL_BACK);
    // Our view flips Z (the scenes look along +Z), which mirrors the winding on screen.
    gl_.FrontFace(GL_CW);
    const auto stride = static_cast<GLsizei>(kFloatsPerInstance * sizeof(float));
    const GLint sizes[5] = {3, 3, 4, 4, 4};
    // Points attributes 2 to 6 of the bound vertex array at a run's first instance, as GL 3.3 has
    // no base instance for a draw. A run starting at float 36 reads positions from byte 144,
    // scales from 156, rotations from 168, colours from 184 and shading from 200. Bind the mesh's
    // vertex array before calling it.
    auto instanceAttributes = [&](std::size_t firstFloat) {
        // The pointer calls record whichever array buffer is bound, and building a terrain mesh
        // may have bound another one.
        gl_.BindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
        std::size_t off = firstFloat * sizeof(float);
        for (GLuint a = 0; a < 5; ++a) {
            gl_.VertexAttribPointer(a + 2, sizes[a], GL_FLOAT, GL_FALSE, stride,
                                    reinterpret_cast<const void*>(off));
            off += static_cast<std::size_t>(sizes[a]) * sizeof(float);
        }
    };
    for (int s = 0; s < 2; ++s) {
        if (s == 1) {
            // The ground after what stands on it (hidden parts of it cost little), before
            // anything see-through.
            for (std::size_t i = 0; i < list.terrains.size(); ++i) {
                // This may build and upload the mesh, which leaves no vertex array bound, so the
                // binding has to come after it.
                const MeshBuffers& m = terrainBuffers(list.terrains[i].data);
                gl_.BindVertexArray(m.vao);
                instanceAttributes(terrainOffset + i * kFloatsPerInstance);
                gl_.DrawElementsInstanced(GL_TRIANGLES, m.indexCount, GL_UNSIGNED_INT, nullptr, 1);
                ++stats_.drawCalls;
                ++stats_.instances;
            }
            gl_.Enable(GL_BLEND);
            // Alpha has its own factors so the target stays opaque: 0.5 over 1 gives 0.5 + 1 * 0.5
            // = 1, where the colour factors would give 0.75.
            gl_.BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE,
                                  GL_ONE_MINUS_SRC_ALPHA);
            // See-through shapes are still hidden by what stands before them, but leave no depth
            // of their own, so they do not cut holes in each other.
            gl_.DepthMask(GL_FALSE);
        }
        for (int k = 0; k < kMeshes; ++k) {
            const auto count = static_cast<GLsizei>(runs_[s][k].size() / kFloatsPerInstance);
            if (count == 0) continue;
            gl_.BindVertexArray(meshes_[k].vao);
            instanceAttributes(offsets[s][k]);
            gl_.DrawElementsInstanced(GL_TRIANGLES, meshes_[k].indexCount, GL_UNSIGNED_SHORT,
                                      nullptr, count);
            ++stats_.drawCalls;
            stats_.instances += count;
        }
    }
    // The UI relies on this: it sets up neither depth testing nor culling and would otherwise be
    // tested against the scene.
    gl_.DepthMask(GL_TRUE);
    gl_.Disable(GL_BLEND);
    gl_.Disable(GL_CULL_FACE);
    gl_.Disable(GL_DEPTH_TEST);
    gl_.BindVertexArray(0);
}

// --- UI ------------------------------------------------------------------------------------

void GlRenderer::quad(const PixelRect& r, float u0, float v0, float u1, float v1, Color c,
                      float radius, float ring) {
    const float hx = r.w * 0.5f, hy = r.h * 0.5f;
    // A radius over half the shorter side would bend the edge past the middle. A 100 by 20 quad
    // asked for radius 50 gets 10, which makes its ends half circles.
    radius = std::min({radius, hx, hy});
    auto vert = [&](float x, float y, float u, float v) {
        return UiVertex{r.x + x, r.y + y, u,      v,  c.r, c.g,    c.b,
                        c.a,     x - hx,  y - hy, hx, hy,  radius, ring};
    };
    // The corners run clockwise from the top left, and v0 belongs to the top edge. The two
    // triangles share the diagonal from a to d.
    const UiVertex a = vert(0, 0, u0, v0), b = vert(r.w, 0, u1, v0), d = vert(r.w, r.h, u1, v1),
                   e = vert(0, r.h, u0, v1);
    uiVertices_.insert(uiVertices_.end(), {a, b, d, a, d, e});
    ++stats_.uiQuads;
}

void GlRenderer::drawUi(const DrawList& list) {
    if (list.ui.empty()) return;
    // First every quad into one vertex array with a run per texture and clip, then one upload
    // and the runs: a buffer rewritten between draws would make the driver wait each time.
    uiVertices_.clear();
    uiRuns_.clear();
    // Extends only the last run, never an earlier one, so quads keep the list's order and later
    // ones cover earlier ones. Textures A, A, B, A make three runs.
    auto runFor = [&](GLuint texture, const PixelRect& clip) {
        if (uiRuns_.empty() || uiRuns_.back().texture != texture || !(uiRuns_.back().clip == clip))
            uiRuns_.push_back({texture, clip, uiVertices_.size(), 0});
    };
    for (const UiDraw& d : list.ui) {
        const Texture* t = nullptr;
        if (d.kind == UiKind::Text) {
            // Text without a texture is skipped altogether, whereas a picture without one falls
            // through and is drawn as a plain rectangle in its colour.
            t = textTexture(d);
            if (!t) continue;
        } else if (d.kind == UiKind::Picture) {
            t = d.picture ? pictureTexture(*d.picture) : nullptr;
        }
        // Must come before quad, because a new run records the current vertex count as its start.
        runFor(t ? t->id : white_, d.clip);
        if (d.kind == UiKind::Rect || !t) {
            quad(d.rect, 0, 0, 1, 1, d.color, d.radius, d.ring);
        } else if (d.kind == UiKind::Picture) {
            // Fit inside the rectangle, keeping the picture's shape.
            const float k = std::min(d.rect.w / float(t->width), d.rect.h / float(t->height));
            const float w = float(t->width) * k, h = float(t->height) * k;
            quad({d.rect.x + (d.rect.w - w) / 2, d.rect.y + (d.rect.h - h) / 2, w, h}, 0, 0, 1, 1,
                 d.color, 0);
        } else {
            const float w = float(t->width), h = float(t->height);
            float x = d.rect.x + (d.rect.w - w) / 2;
            if (d.align == TextAlign::Left) x = d.rect.x;
            if (d.align == TextAlign::Right) x = d.rect.x + d.rect.w - w;
            const float y = d.rect.y + (d.rect.h - h) / 2;
            // Text is drawn at its texture's own size and on whole pixels, so each texel covers
            // one pixel and linear filtering does not blur it.
            quad({std::round(x), std::round(y), w, h}, 0, 0, 1, 1, d.color, 0);
        }
        uiRuns_.back().count = uiVertices_.size() - uiRuns_.back().first;
    }
    // Possible even with a non-empty list, when every entry was text that gave no texture.
    if (uiVertices_.empty()) return;

    gl_.UseProgram(uiProgram_);
    const Mat4 proj = pixelOrtho(float(list.width), float(list.height));
    gl_.UniformMatrix4fv(uUiProj_, 1, GL_FALSE, proj.m.data());
    gl_.Uniform1i(uUiTex_, 0);
    gl_.ActiveTexture(GL_TEXTURE0);
    gl_.BindVertexArray(uiVao_);
    gl_.BindBuffer(GL_ARRAY_BUFFER, uiVbo_);
    const std::size_t bytes = uiVertices_.size() * sizeof(UiVertex);
    // The size never shrinks. Giving the buffer new storage each frame lets the driver leave the
    // previous contents to draws still running.
    uiCapacity_ = std::max(bytes, uiCapacity_);
    gl_.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(uiCapacity_), nullptr, GL_STREAM_DRAW);
    gl_.BufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), uiVertices_.data());
    gl_.Enable(GL_BLEND);
    gl_.BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    for (const UiRun& r : uiRuns_) {
        if (r.count == 0) continue;
        // A clip without width means the run is not clipped.
        if (r.clip.w > 0) {
            gl_.Enable(GL_SCISSOR_TEST);
            // Scissor boxes count from the bottom of the window, clips from the top. In a window
            // 600 high, a clip at y 100 and 50 high starts at 600 - 100 - 50 = 450.
            gl_.Scissor(static_cast<GLint>(std::floor(r.clip.x)),
                        static_cast<GLint>(std::floor(float(list.height) - r.clip.y - r.clip.h)),
                        static_cast<GLsizei>(std::ceil(r.clip.w)),
                        static_cast<GLsizei>(std::ceil(r.clip.h)));
        } else {
            gl_.Disable(GL_SCISSOR_TEST);
        }
        gl_.BindTexture(GL_TEXTURE_2D, r.texture);
        gl_.DrawArrays(GL_TRIANGLES, static_cast<GLint>(r.first), static_cast<GLsizei>(r.count));
        ++stats_.drawCalls;
    }
    // Clearing obeys the scissor too, so leaving it on would limit the next frame's clear to the
    // last clip.
    gl_.Disable(GL_SCISSOR_TEST);
    gl_.Disable(GL_BLEND);
    gl_.BindVertexArray(0);
}

// Creates a texture the caller owns. Its lastUsed stays 0, so a cache that evicts must stamp it.
GlRenderer::Texture GlRenderer::upload(const Bitmap& b, bool mipmaps) {
    Texture t;
    t.width = b.width;
    t.height = b.height;
    gl_.GenTextures(1, &t.id);
    gl_.BindTexture(GL_TEXTURE_2D, t.id);
    gl_.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    gl_.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, b.width, b.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                   b.rgba.data());
    // Without clamping, linear filtering at an edge would mix in texels from the opposite side.
    gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    if (mipmaps) {
        // Needs level 0 in place, so it follows the upload. Pictures ask for mipmaps because they
        // are scaled to fit; text is drawn at its own size and does without.
        gl_.GenerateMipmap(GL_TEXTURE_2D);
        gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    } else {
        gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    }
    return t;
}

// Returns the cached texture for this text, rendering it on a miss, or null if there is nothing to
// draw. Failures are not remembered, so such text is tried again on each draw.
const GlRenderer::Texture* GlRenderer::textTexture(const UiDraw& d) {
    if (d.text.empty() || !fonts_.hasText()) return nullptr;
    const int pixels = std::max(1, static_cast<int>(std::lround(d.fontPixels)));
    const int wrap = static_cast<int>(std::floor(d.rect.w));
    const int room = static_cast<int>(std::ceil(d.rect.h));
    // The key holds all that shapes the bitmap: text, font size, wrap width, height and alignment.
    // Colour is left out because it is applied per vertex, so one texture serves the same text in
    // different colours.
    std::string key = d.text;
    for (int v : {pixels, wrap, room, static_cast<int>(d.align)}) {
        key += '\x1f';
        key += std::to_string(v);
    }
    auto it = textCache_.find(key);
    if (it == textCache_.end()) {
        // Wrapped text taller than its box shrinks until it fits, down to about half size.
        Bitmap b;
        int size = pixels;
        if (!fonts_.renderText(d.text, size, wrap, d.align, b)) return nullptr;
        // From 40 pixels the sizes tried are 35, 30, 26, 22 and 19, where it stops as 190 is not
        // above 200. If the text is still too tall then, the last bitmap is used as it is; if a
        // smaller rendering fails, the one before it is kept.
        while (b.height > room && size * 10 > pixels * 5 && size > 6) {
            size = std::max(6, size * 7 / 8);
            Bitmap smaller;
            if (!fonts_.renderText(d.text, size, wrap, d.align, smaller)) break;
            b = std::move(smaller);
        }
        it = textCache_.emplace(std::move(key), upload(b, false)).first;
    }
    // Stamping hits and misses alike keeps a texture alive while it is in use. The pointer stays
    // valid when the map grows, until evictTextures removes the entry.
    it->second.lastUsed = frame_;
    return &it->second;
}

// A failed rendering is stored with id 0 so that it is not tried again every frame. Pictures are
// not evicted; they stay until the renderer is destroyed.
const GlRenderer::Texture* GlRenderer::pictureTexture(const PictureSource& source) {
    auto it = pictures_.find(source);
    if (it == pictures_.end()) {
        Bitmap b;
        Texture t;
        if (fonts_.renderEmoji(source.emoji, b)) t = upload(b, true);
        it = pictures_.emplace(source, t).first;
    }
    return it->second.id ? &it->second : nullptr;
}

// Runs after the UI is drawn, so no texture id still waiting in uiRuns_ is deleted. No stamp is
// later than frame_, so the unsigned difference cannot wrap.
void GlRenderer::evictTextures() {
    for (auto it = textCache_.begin(); it != textCache_.end();) {
        if (frame_ - it->second.lastUsed > kTextKeepFrames) {
            gl_.DeleteTextures(1, &it->second.id);
            it = textCache_.erase(it);
        } else {
            ++it;
        }
    }
}

// Replaces the contents of rgb. The sizes must not be negative, as they are turned into unsigned
// counts. RGBA is read because GL ES guarantees that format, and alpha is dropped in the copy.
void GlRenderer::readPixels(int width, int height, std::vector<std::uint8_t>& rgb) {
    const auto w = static_cast<std::size_t>(width), h = static_cast<std::size_t>(height);
    std::vector<std::uint8_t> rgba(w * h * 4);
    gl_.PixelStorei(GL_PACK_ALIGNMENT, 1);
    // The frame is still in the back buffer before the swap; afterwards its contents are no longer
    // defined.
    gl_.ReadBuffer(GL_BACK);
    gl_.ReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    rgb.resize(w * h * 3);
    for (std::size_t y = 0; y < h; ++y) {
        // With three rows, output row 0 takes GL's row 2 and output row 2 takes GL's row 0.
        const std::uint8_t* src = rgba.data() + (h - 1 - y) * w * 4;  // GL's rows go up
        std::uint8_t* dst = rgb.data() + y * w * 3;
        for (std::size_t x = 0; x < w; ++x) {
            dst[x * 3] = src[x * 4];
            dst[x * 3 + 1] = src[x * 4 + 1];
            dst[x * 3 + 2] = src[x * 4 + 2];
        }
    }
}

}  // namespace aisle::sdl
