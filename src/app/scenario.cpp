/*
 * Turns the lines of a scenario into steps and plays them against a running engine. Reading comes
 * first: each line is split into words, its first word picks a factory from the registry, and the
 * factory builds a step, with parseCondition turning the wording of a check into a closure.
 * Playing is then a matter of polling: the player stays on a step until it is done and stops at
 * one that fails. Failures pair what was expected, worded while reading, with what was seen,
 * worded while playing.
 */
#include "app/scenario.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <limits>
#include <optional>
#include <sstream>

#include "app/selector.h"
#include "content/assets.h"
#include "monetization/advertising_service.h"
#include "platform/anim/animation_controller.h"
#include "platform/audio.h"
#include "platform/engine.h"
#include "platform/physics/rigidbody.h"
#include "platform/render.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"

namespace aisle::app {

// Blanks part the words, double quotes keep blanks inside one, and a # outside quotes ends the
// line, even in the middle of a word. For example, say "a \"b\"" # c gives two words: say, and a
// "b" with its inner quotes.
Words splitWords(const std::string& line) {
    Words words;
    std::string cur;
    // any records that a word has begun even when cur is still empty, so "" counts as an empty
    // word. Quotes may also open inside a word: ab"c d" is the single word abc d.
    bool inQuotes = false, any = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        char c = line[i];
        if (inQuotes) {
            // A backslash escapes just a quote or another backslash. Before anything else it is
            // kept, so \n stays two characters.
            if (c == '\\' && i + 1 < line.size() && (line[i + 1] == '"' || line[i + 1] == '\\')) {
                cur += line[++i];
            } else if (c == '"') {
                inQuotes = false;
            } else {
                cur += c;
            }
        } else if (c == '"') {
            inQuotes = any = true;
        } else if (c == '#') {
            break;
        } else if (c == ' ' || c == '\t' || c == '\r') {
            if (any) words.push_back(cur);
            cur.clear();
            any = false;
        } else {
            cur += c;
            any = true;
        }
    }
    if (inQuotes) throw ScenarioError("unclosed double quote");
    if (any) words.push_back(cur);
    return words;
}

namespace {

const NumberRule<double> kSeconds{0, std::numeric_limits<double>::max(), false,
                                  "a number of seconds"};
const NumberRule<double> kAnyNumber{std::numeric_limits<double>::lowest(),
                                    std::numeric_limits<double>::max(), false, "a number"};
// The 32-bit bounds match what readSetting returns, and they let parseArg narrow the result to int
// without loss.
const NumberRule<long long> kInteger{std::numeric_limits<std::int32_t>::min(),
                                     std::numeric_limits<std::int32_t>::max(), false,
                                     "a whole number"};

double parseSeconds(const std::string& s) {
    return stepNumber(s, kSeconds);
}

double parseNumber(const std::string& s) {
    return stepNumber(s, kAnyNumber);
}

long long parseInteger(const std::string& s) {
    return stepNumber(s, kInteger);
}

// For messages only; comparisons use the full value. Four digits can hide a difference: a volume
// of 1.0004 is printed as 1, yet it does not match a wanted 1.
std::string number(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.4g", v);
    return buf;
}

bool parseBool(const std::string& s) {
    if (s == "true") return true;
    if (s == "false") return false;
    throw ScenarioError("expected true or false, got: " + s);
}

// The words run from `from` up to but not including `to`, and n counts the kind itself: scene NAME
// needs 2.
void need(const Words&, std::size_t from, std::size_t to, std::size_t n, const char* usage) {
    if (to - from != n) throw ScenarioError(std::string("usage: ") + usage);
}

// Whether the game has a sound of that name (a scenario is read before the engine is made).
bool isGameSound(std::string_view name) {
    // Fills a table of its own on each call, since no engine exists yet whose sounds could be
    // asked.
    Assets game;
    content::registerAssets(game);
    return game.sounds.contains(name);
}

// A condition on the sound; an engine without the Audio subsystem never meets it.
template <class Check>
Condition onAudio(Check check) {
    return [check](Engine& e, std::string& seen) {
        const Audio* audio = e.subsystem<Audio>();
        if (!audio) {
            seen = "no audio subsystem";
            return false;
        }
        return check(*audio, seen);
    };
}

// Which way an object walks as the camera sees it: its body's velocity along the floor, taken
// in the first active camera's flattened right and forward.
std::string screenDirection(Engine& e, const SceneObject& o) {
    // An object without a body counts as having no velocity and so stands still. The vertical part
    // is dropped below, so falling straight down is not walking either.
    const Rigidbody* body = o.get<Rigidbody>();
    const Vec3 v = body ? body->velocity() : Vec3{};
    const Vec3 flat{v.x, 0, v.z};
    if (flat.length() < 0.1f) return "still";
    const SceneObject* cam = nullptr;
    e.forEachObject([&](SceneObject& c) {
        // The first active object with an enabled camera wins; cam is then set and the rest of the
        // walk changes nothing.
        if (!cam && c.activeInHierarchy())
            if (const Camera* k = c.get<Camera>(); k && k->enabled()) cam = &c;
    });
    if (!cam) return "with no camera to see it";
    // The camera's tilt is taken out and the length restored to 1, so a camera looking steeply
    // down still measures across and along on the same scale.
    Vec3 forward = cam->forward();
    forward = Vec3{forward.x, 0, forward.z}.normalized();
    // A quarter turn on the floor: forward (0, 0, 1) gives right (1, 0, 0). A velocity of (2, 0,
    // 1) then has 2 across and 1 along, so the answer is right. An exact diagonal also goes to the
    // sideways answer.
    const Vec3 right{forward.z, 0, -forward.x};
    const float across = flat.dot(right), along = flat.dot(forward);
    if (std::fabs(across) >= std::fabs(along)) return across < 0 ? "left" : "right";
    return along < 0 ? "back" : "ahead";
}

// A component's field by name, from the object at `path` ("Type.field"); nullopt with `why` set
// when there is no such type, field, object or component.
std::optional<FieldValue> readField(Engine& e, const std::string& path, const std::string& type,
                                    const std::string& field, std::string& why) {
    // The type and field are looked up before the object, so a misspelt name is reported as such
    // even while the object is missing.
    const TypeInfo* info = e.typeByName(type);
    const FieldReader* read = info ? info->field(field) : nullptr;
    if (!read) {
        why = info ? "no field " + field + " bound on " + type : "no component type " + type;
        return std::nullopt;
    }
    // The true lets hidden objects be found as well, so their fields can be read.
    SceneObject* o = resolveSelector(e, path, true);
    const Component* c = o ? o->component(type) : nullptr;
    if (!c) {
        why = o ? path + " has no " + type : "no object " + path;
        return std::nullopt;
    }
    return (*read)(*c);
}

}  // namespace

// Reads the words from `from` up to `to`, throws ScenarioError for wrong wording, and puts the
// expectation in words into describe. The returned closure owns copies of its arguments, because
// the words are gone by the time it is played. It looks its object up again at each call, as
// scenes and objects come and go between frames, and it fills seen whether or not the condition is
// met.
Condition parseCondition(const Words& w, std::size_t from, std::size_t to, std::string& describe) {
    if (from >= to)
        throw ScenarioError(
            "missing condition (scene, active, text, setting, log, slider, volume, sound, loop, "
            "ad, moving, anim, field, near, exists)");
    const std::string& kind = w[from];
    if (kind == "scene") {
        need(w, from, to, 2, "scene NAME");
        std::string name = w[from + 1];
        describe = "scene " + name;
        return [name](Engine& e, std::string& seen) {
            seen = "scene " + e.currentScene();
            // A scene about to be left does not count, or the next step would act on objects that
            // are going away. While a switch is pending, seen can therefore name the wanted scene
            // although the condition is not met.
            return e.currentScene() == name && !e.sceneSwitchPending();
        };
    }
    if (kind == "active") {
        need(w, from, to, 3, "active PATH true|false");
        std::string path = w[from + 1];
        bool want = parseBool(w[from + 2]);
        describe = path + " " + (want ? "shown" : "hidden");
        return [path, want](Engine& e, std::string& seen) {
            // Hidden objects must be found here, or "false" could not be met. An object that does
            // not exist fails either way; exists is the condition for that.
            SceneObject* o = resolveSelector(e, path, true);
            if (!o) {
                seen = "no object " + path;
                return false;
            }
            seen = path + " " + (o->activeInHierarchy() ? "shown" : "hidden");
            return o->activeInHierarchy() == want;
        };
    }
    if (kind == "exists") {
        need(w, from, to, 3, "exists PATH true|false");
        std::string path = w[from + 1];
        bool want = parseBool(w[from + 2]);
        describe = path + (want ? " there" : " gone");
        return [path, want](Engine& e, std::string& seen) {
            const bool there = resolveSelector(e, path, true) != nullptr;
            seen = path + (there ? " there" : " gone");
            return there == want;
        };
    }
    if (kind == "text") {
        need(w, from, to, 3, "text PATH \"TEXT\"");
        std::string path = w[from + 1], want = w[from + 2];
        describe = path + " says \"" + want + "\"";
        return [path, want](Engine& e, std::string& seen) {
            SceneObject* o = resolveSelector(e, path, true);
            Text* t = o ? o->get<Text>() : nullptr;
            if (!t) {
                seen = o ? path + " has no text label" : "no object " + path;
                return false;
            }
            seen = path + " says \"" + t->text() + "\"";
            return t->text() == want;
        };
    }
    if (kind == "setting") {
        need(w, from, to, 3, "setting KEY VALUE");
        std::string key = w[from + 1];
        long long want = parseInteger(w[from + 2]);
        describe = "setting " + key + " = " + std::to_string(want);
        return [key, want](Engine& e, std::string& seen) {
            std::int32_t v = e.readSetting(key);
            seen = "setting " + key + " = " + std::to_string(v);
            return v == want;
        };
    }
    if (kind == "log") {
        need(w, from, to, 2, "log \"LINE\"");
        std::string line = w[from + 1];
        describe = "log line \"" + line + "\"";
        return [line](Engine& e, std::string& seen) {
            const auto& lines = e.log().lines();
            // seen can quote just the newest line, while the check asks the whole log, so the
            // wanted line may have been written earlier.
            seen = lines.empty() ? "no log lines" : "last log line \"" + lines.back().text + "\"";
            return e.log().contains(line);
        };
    }
    if (kind == "slider") {
        need(w, from, to, 3, "slider PATH VALUE");
        std::string path = w[from + 1];
        double want = parseNumber(w[from + 2]);
        describe = path + " at " + number(want);
        return [path, want](Engine& e, std::string& seen) {
            SceneObject* o = resolveSelector(e, path, true);
            Slider* s = o ? o->get<Slider>() : nullptr;
            if (!s) {
                seen = o ? path + " has no slider" : "no object " + path;
                return false;
            }
            seen = path + " at " + number(s->value());
            // A bar filled frame by frame carries float rounding; a thousandth is far below a step.
            return std::fabs(s->value() - want) <= 1e-3;
        };
    }
    if (kind == "anim") {
        need(w, from, to, 3, "anim PATH STATE");
        std::string path = w[from + 1];
        std::string want = w[from + 2];
        describe = path + " playing " + want;
        return [path, want](Engine& e, std::string& seen) {
            SceneObject* o = resolveSelector(e, path, true);
            AnimationController* a = o ? o->get<AnimationController>() : nullptr;
            if (!a) {
                seen = o ? path + " has no animation controller" : "no object " + path;
                return false;
            }
            seen = path + " playing " + std::string(a->currentStateName());
            return a->currentStateName() == want;
        };
    }
    if (kind == "volume") {
        need(w, from, to, 2, "volume VALUE");
        double want = parseNumber(w[from + 1]);
        describe = "volume " + number(want);
        return onAudio([want](const Audio& audio, std::string& seen) {
            seen = "volume " + number(audio.volume());
            // Much tighter than the slider's tolerance: a volume that is 0.0005 off fails here,
            // where a slider would pass.
            return std::fabs(audio.volume() - want) <= 1e-6;
        });
    }
    if (kind == "sound") {
        need(w, from, to, 3, "sound NAME COUNT");
        std::string name = w[from + 1];
        // Checked while reading, so a misspelt name stops the scenario before it starts instead of
        // leaving it to wait for a sound that cannot come.
        if (!isGameSound(name)) throw ScenarioError("no sound named \"" + name + "\"");
        long long want = parseInteger(w[from + 2]);
        describe = "sound " + name + " played " + std::to_string(want) + " times";
        return onAudio([name, want](const Audio& audio, std::string& seen) {
            seen = "sound " + name + " played " + std::to_string(audio.playCount(name)) + " times";
            // The count must match exactly. A wait-until for 2 misses its moment if the sound
            // plays twice between polls and the count goes from 1 to 3.
            return audio.playCount(name) == want;
        });
    }
    if (kind == "loop") {
        need(w, from, to, 2, "loop NAME|none");
        std::string want = w[from + 1];
        if (want != "none" && !isGameSound(want))
            throw ScenarioError("no sound named \"" + want + "\"");
        describe = want == "none" ? "no sound looping" : want + " looping";
        return onAudio([want](const Audio& audio, std::string& seen) {
            seen = audio.loop().empty() ? "no sound looping" : audio.loop() + " looping";
            // The word none stands for the empty loop name that Audio reports when nothing loops.
            return audio.loop() == (want == "none" ? std::string() : want);
        });
    }
    if (kind == "moving") {
        need(w, from, to, 3, "moving PATH left|right|ahead|back|still");
        std::string path = w[from + 1];
        std::string want = w[from + 2];
        if (want != "left" && want != "right" && want != "ahead" && want != "back" &&
            want != "still")
            throw ScenarioError("usage: moving PATH left|right|ahead|back|still (not \"" + want +
                                "\")");
        describe = path + " moving " + want + " on the screen";
        return [path, want](Engine& e, std::string& seen) {
            // Just shown objects are looked for, so a hidden one fails even a wanted "still".
            SceneObject* o = resolveSelector(e, path, false);
            if (!o) {
                seen = "no object " + path;
                return false;
            }
            const std::string way = screenDirection(e, *o);
            seen = path + " moving " + way;
            return way == want;
        };
    }
    if (kind == "near") {
        need(w, from, to, 4, "near PATH PATH METRES");
        std::string a = w[from + 1], b = w[from + 2];
        // parseSeconds is used for its range: a distance cannot be negative.
        double within = parseSeconds(w[from + 3]);
        describe = a + " within " + number(within) + " m of " + b;
        return [a, b, within](Engine& e, std::string& seen) {
            SceneObject* x = resolveSelector(e, a, true);
            SceneObject* y = resolveSelector(e, b, true);
            if (!x || !y) {
                seen = "no object " + (x ? b : a);
                return false;
            }
            // Over the floor: a figure's origin is at its feet.
            const Vec3 d = x->position() - y->position();
            // Objects 3 apart in x, 5 in height and 4 in z are 5 m apart here. A distance equal to
            // the limit still counts as near.
            const double apart = std::sqrt(static_cast<double>(d.x * d.x + d.z * d.z));
            seen = a + " " + number(apart) + " m from " + b;
            return apart <= within;
        };
    }
    if (kind == "field") {
        // A number may also be compared: field PATH Component.field <|<=|>|>= VALUE.
        std::string op = "=";
        // The number of words decides the form. Five, as in field Player Health.value >= 50, carry
        // an operator before the value; four mean equality.
        if (to - from == 5) {
            op = w[from + 3];
            if (op != "<" && op != "<=" && op != ">" && op != ">=")
                throw ScenarioError("usage: field PATH Component.field [<|<=|>|>=] VALUE (not \"" +
                                    op + "\")");
            // The result is dropped: the call is there to refuse a bound that is not a number
            // while the scenario is still being read.
            parseNumber(w[from + 4]);
        } else {
            need(w, from, to, 4, "field PATH Component.field [<|<=|>|>=] VALUE");
        }
        std::string path = w[from + 1], want = w[to - 1];
        const std::string& named = w[from + 2];
        // The last dot splits the name, so A.B.c is field c of type A.B. A dot at either end would
        // leave one of the two names empty and is refused.
        const std::size_t dot = named.rfind('.');
        if (dot == std::string::npos || dot == 0 || dot + 1 == named.size())
            throw ScenarioError("usage: field PATH Component.field VALUE (not \"" + named + "\")");
        std::string type = named.substr(0, dot), field = named.substr(dot + 1);
        describe = path + " " + named + " " + op + " " + want;
        return [path, type, field, named, want, op](Engine& e, std::string& seen) {
            // On failure readField has already put the reason into seen.
            auto value = readField(e, path, type, field, seen);
            if (!value) return false;
            // What kind of value the field holds is known only now, so a wanted value or operator
            // that does not suit it fails the condition here instead of stopping the reading.
            return std::visit(
                [&](const auto& v) {
                    using V = std::decay_t<decltype(v)>;
                    // The four order comparisons are exact. Equality allows a thousandth, scaled
                    // up with wanted values above 1: for 200, anything within 0.2 passes.
                    if constexpr (std::is_same_v<V, double>) {
                        seen = path + " " + named + " = " + number(v);
                        std::string error;
                        auto n = readNumber(want, kAnyNumber, error);
                        if (!n) {
                            seen += " (a number; " + want + " is not)";
                            return false;
                        }
                        if (op == "<") return v < *n;
                        if (op == "<=") return v <= *n;
                        if (op == ">") return v > *n;
                        if (op == ">=") return v >= *n;
                        // Health and stamina are floats worked frame by frame.
                        return std::fabs(v - *n) <= 1e-3 * std::max(1.0, std::fabs(*n));
                    } else if constexpr (std::is_same_v<V, bool>) {
                        // Order means nothing for a flag, so an operator other than equality fails
                        // with its own explanation.
                        if (op != "=") {
                            seen = path + " " + named + " is a flag, not a number";
                            return false;
                        }
                        seen = path + " " + named + " = " + (v ? "true" : "false");
                        return want == (v ? "true" : "false");
                    } else {
                        seen = path + " " + named + " = \"" + v + "\"";
                        // Texts are compared for equality alone; with an order operator the result
                        // is false whatever the value.
                        return op == "=" && v == want;
                    }
                },
                *value);
        };
    }
    if (kind == "ad") {
        need(w, from, to, 2, "ad PLACEMENT|none");
        std::string want = w[from + 1];
        describe =
            want == "none" ? "no ad on the screen" : "an ad for \"" + want + "\" on the screen";
        return [want](Engine& e, std::string& seen) {
            const AdvertisingService* ads = advertising(e);
            // An engine without the advertising service counts as showing nothing, so "ad none" is
            // met there.
            const bool showing = ads && ads->showing() != AdvertisingService::Showing::Nothing;
            seen = showing ? "an ad for \"" + ads->showingPlacement() + "\" on the screen"
                           : "no ad on the screen";
            return showing ? ads->showingPlacement() == want : want == "none";
        };
    }
    throw ScenarioError("unknown condition: " + kind);
}

namespace {

// Lets game time pass. The wait is measured from the step's first poll, so it begins when the
// steps before it are done.
class WaitStep final : public Step {
  public:
    explicit WaitStep(double seconds) : seconds_(seconds) {}
    StepOutcome poll(Engine& e) override {
        // Steps are built before the game runs, so the end time cannot be set in the constructor.
        // A negative until_ means that the wait has not started.
        if (until_ < 0) until_ = e.time().unscaledTime + seconds_;
        // Added-up frames of 1/60 s can fall a hair short of a whole second. Without the small
        // allowance such a wait would last one frame longer.
        return e.time().unscaledTime + 1e-9 >= until_ ? StepOutcome::done()
                                                      : StepOutcome::running();
    }

  private:
    double seconds_;
    double until_ = -1;
};

// Judges its condition once, at its first poll, and never answers running: what is not true at
// that moment fails the scenario. WaitUntilStep is the one that gives it time.
class ExpectStep final : public Step {
  public:
    ExpectStep(Condition c, std::string describe)
        : c_(std::move(c)), describe_(std::move(describe)) {}
    StepOutcome poll(Engine& e) override {
        std::string seen;
        return c_(e, seen) ? StepOutcome::done() : StepOutcome::failed(describe_, seen);
    }

  private:
    Condition c_;
    std::string describe_;
};

// Polls its condition until it is met or the timeout has passed, counted in game time from the
// first poll.
class WaitUntilStep final : public Step {
  public:
    WaitUntilStep(Condition c, std::string describe, double timeout)
        : c_(std::move(c)), describe_(std::move(describe)), timeout_(timeout) {}
    StepOutcome poll(Engine& e) override {
        if (until_ < 0) until_ = e.time().unscaledTime + timeout_;
        std::string seen;
        // The condition comes before the deadline, so one met on the very last poll still passes.
        // With a timeout of 0 the step takes a single look, as expect does.
        if (c_(e, seen)) return StepOutcome::done();
        if (e.time().unscaledTime >= until_)
            return StepOutcome::failed(describe_ + " within " + std::to_string(timeout_) + " s",
                                       seen);
        return StepOutcome::running();
    }

  private:
    Condition c_;
    std::string describe_;
    double timeout_;
    double until_ = -1;
};

// Prints a line of the run's story: the text, with {text PATH} and {setting KEY} filled in.
class SayStep final : public Step {
  public:
    explicit SayStep(std::string text) : text_(std::move(text)) {}
    StepOutcome poll(Engine& e) override {
        std::string out;
        std::size_t i = 0;
        while (i < text_.size()) {
            std::size_t open = text_.find('{', i);
            // Without an opening brace, or without a closing one after it, close is npos and the
            // rest of the text is printed as it stands.
            std::size_t close = open == std::string::npos ? open : text_.find('}', open);
            if (close == std::string::npos) {
                out += text_.substr(i);
                break;
            }
            // The text before the brace is copied and the field between the braces replaced: "Won
            // {setting coins}!" becomes "Won ", the stored number and "!". The search goes on
            // after the closing brace in text_, so braces inside a filled-in value are not
            // expanded again.
            out += text_.substr(i, open - i);
            out += fill(e, text_.substr(open + 1, close - open - 1));
            i = close + 1;
        }
        char stamp[32];
        std::snprintf(stamp, sizeof stamp, "[%7.2f s] ", e.time().unscaledTime);
        // endl flushes, so each line of the story appears when it happens even if stdout is a
        // pipe.
        std::cout << stamp << out << std::endl;
        return StepOutcome::done();
    }

  private:
    // Looks up the words between two braces. A known kind whose object, component or field cannot
    // be found gives "?", so the story goes on; an unknown kind is put back with its braces.
    static std::string fill(Engine& e, const std::string& field) {
        if (field.starts_with("text ")) {
            SceneObject* o = resolveSelector(e, field.substr(5), true);
            Text* t = o ? o->get<Text>() : nullptr;
            return t ? t->text() : "?";
        }
        if (field.starts_with("setting ")) return std::to_string(e.readSetting(field.substr(8)));
        if (field == "scene") return e.currentScene();
        if (field.starts_with("field ")) {
            // {field PATH Type.field}
            const Words w = splitWords(field.substr(6));
            // Anything but two words, or a second word without a dot, leaves npos and ends in "?".
            const std::size_t dot = w.size() == 2 ? w[1].rfind('.') : std::string::npos;
            std::string why;
            if (dot == std::string::npos) return "?";
            auto v = readField(e, w[0], w[1].substr(0, dot), w[1].substr(dot + 1), why);
            if (!v) return "?";
            if (auto* n = std::get_if<double>(&*v)) return number(*n);
            if (auto* b = std::get_if<bool>(&*v)) return *b ? "true" : "false";
            return std::get<std::string>(*v);
        }
        return "{" + field + "}";
    }
    std::string text_;
};

// Sends a named message to an object, as a component of the game would.
class SendStep final : public Step {
  public:
    SendStep(std::string path, std::string message, Arg arg)
        : path_(std::move(path)), message_(std::move(message)), arg_(std::move(arg)) {}
    StepOutcome poll(Engine& e) override {
        // Just a shown object receives the message. A hidden or missing one fails the step at
        // once, so a script has to wait for it first.
        SceneObject* o = resolveSelector(e, path_, false);
        if (!o) return StepOutcome::failed(path_ + " shown", "no shown object " + path_);
        o->sendMessage(message_, arg_);
        return StepOutcome::done();
    }

  private:
    std::string path_, message_;
    Arg arg_;
};

// Expects two or four words, which the send factory has checked; with three, a[3] would lie past
// the end. Two words mean a message without a value.
Arg parseArg(const Words& a) {
    if (a.size() == 2) return {};
    const std::string &kind = a[2], &value = a[3];
    if (kind == "bool") return Arg(parseBool(value));
    if (kind == "int") return Arg(static_cast<int>(parseInteger(value)));
    if (kind == "float") return Arg(static_cast<float>(parseNumber(value)));
    if (kind == "string") return Arg(value);
    throw ScenarioError("usage: send PATH MESSAGE [bool|int|float|string VALUE] (not \"" + kind +
                        "\")");
}

}  // namespace

// Registers the verbs that are built in. The factories run while a scenario is read and get the
// words after the verb, so a wrong count is reported before the game starts. What they return does
// its work later, in poll.
StepRegistry::StepRegistry() {
    add("send", [](const Words& a) -> std::unique_ptr<Step> {
        if (a.size() != 2 && a.size() != 4)
            throw ScenarioError("usage: send PATH MESSAGE [bool|int|float|string VALUE]");
        return std::make_unique<SendStep>(a[0], a[1], parseArg(a));
    });
    add("say", [](const Words& a) -> std::unique_ptr<Step> {
        if (a.size() != 1) throw ScenarioError("usage: say \"TEXT\"");
        return std::make_unique<SayStep>(a[0]);
    });
    add("wait", [](const Words& a) -> std::unique_ptr<Step> {
        if (a.size() != 1) throw ScenarioError("usage: wait SECONDS");
        return std::make_unique<WaitStep>(parseSeconds(a[0]));
    });
    add("expect", [](const Words& a) -> std::unique_ptr<Step> {
        std::string describe;
        Condition c = parseCondition(a, 0, a.size(), describe);
        return std::make_unique<ExpectStep>(std::move(c), describe);
    });
    add("wait-until", [](const Words& a) -> std::unique_ptr<Step> {
        std::size_t end = a.size();
        double timeout = 30;
        // The timeout is looked for at the end and cut off before the condition is parsed, because
        // the conditions check their number of words. In wait-until scene Menu timeout 5, end goes
        // from 4 to 2 and "scene Menu" remains. Without the pair the limit is 30 s.
        if (end >= 2 && a[end - 2] == "timeout") {
            timeout = parseSeconds(a[end - 1]);
            end -= 2;
        }
        std::string describe;
        Condition c = parseCondition(a, 0, end, describe);
        return std::make_unique<WaitUntilStep>(std::move(c), describe, timeout);
    });
}

// Null means that the verb is unknown, which parse turns into an error with the line's number.
const StepFactory* StepRegistry::find(const std::string& verb) const {
    auto it = factories_.find(verb);
    return it == factories_.end() ? nullptr : &it->second;
}

namespace {

// The whole file, read without blocking on a pipe or a device and never past the size cap.
std::string readScenarioFile(const std::filesystem::path& file) {
    const std::string name = file.string();
    // O_NONBLOCK is needed already for the opening: a pipe with no writer would hold the call up
    // before fstat could refuse it.
    const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        throw ScenarioError("cannot read scenario file " + name + ": " + std::strerror(errno));
    // Closes the descriptor on each way out, the throws included. It is set up after the check for
    // a failed open, so it holds a real descriptor.
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat st {};
    // Asks about the open descriptor and not the path, so the file that is checked is the one that
    // is read.
    if (::fstat(fd, &st) != 0)
        throw ScenarioError("cannot read scenario file " + name + ": " + std::strerror(errno));
    if (!S_ISREG(st.st_mode))
        throw ScenarioError("scenario file " + name + " is not a regular file");
    const std::string tooLarge = "scenario file " + name + " is larger than " +
                                 std::to_string(kMaxScenarioBytes / 1024) + " KiB";
    if (static_cast<std::uintmax_t>(st.st_size) > kMaxScenarioBytes) throw ScenarioError(tooLarge);
    std::string text;
    char buf[16384];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        // A signal can interrupt a read before any data arrives; that is no error, and the read is
        // tried again.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0)
            throw ScenarioError("cannot read scenario file " + name + ": " + std::strerror(errno));
        if (n == 0) break;
        text.append(buf, static_cast<std::size_t>(n));
        // It may grow while we read it.
        if (text.size() > kMaxScenarioBytes) throw ScenarioError(tooLarge);
    }
    return text;
}

}  // namespace

ScenarioPlayer::ScenarioPlayer(const StepRegistry& registry, const std::filesystem::path& file)
    : file_(file) {
    std::istringstream in(readScenarioFile(file));
    parse(registry, in);
    // A file of blank lines and comments would otherwise pass without having checked anything. The
    // constructor for given lines accepts an empty list, and its player is done at the first poll.
    if (steps_.empty()) throw ScenarioError(file_.string() + ": no steps to run");
}

ScenarioPlayer::ScenarioPlayer(const StepRegistry& registry, std::string name,
                               const std::vector<std::string>& lines)
    : file_(std::move(name)) {
    std::stringstream in;
    // Each string gets its own line break, so the number in an error is the string's position
    // counted from 1.
    for (const std::string& l : lines) in << l << '\n';
    parse(registry, in);
}

// Builds all the steps in order, so a mistake in the last line is found before the first step
// plays.
void ScenarioPlayer::parse(const StepRegistry& registry, std::istream& in) {
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        // Counted before anything can skip the line, so blank and comment lines count too and the
        // number agrees with an editor's.
        ++number;
        // Wrapped around each single line so that errors from the splitter, the registry and the
        // factories all gain the place, as in file:12: unknown step: jmp.
        try {
            if (line.size() > kMaxScenarioLine)
                throw ScenarioError("the line is longer than " + std::to_string(kMaxScenarioLine) +
                                    " characters");
            Words words = splitWords(line);
            if (words.empty()) continue;
            const StepFactory* f = registry.find(words[0]);
            if (!f) throw ScenarioError("unknown step: " + words[0]);
            Words args(words.begin() + 1, words.end());
            // Kept for currentStep, which shows the line as written. The trailing blanks and the
            // carriage return of a Windows file are taken off, as they would spoil the report.
            std::string text = line;
            while (!text.empty() && (text.back() == '\r' || text.back() == ' ')) text.pop_back();
            steps_.push_back({number, text, (*f)(args)});
        } catch (const ScenarioError& e) {
            throw ScenarioError(file_.string() + ":" + std::to_string(number) + ": " + e.what());
        }
    }
}

StepOutcome ScenarioPlayer::poll(Engine& engine) {
    // A finished step hands over to the next within the same poll, so several instant steps can
    // run before one frame. A running step keeps its place for the next poll. A failed one keeps
    // it too, which lets currentStep name it afterwards.
    while (next_ < steps_.size()) {
        StepOutcome o = steps_[next_].step->poll(engine);
        if (o.kind != StepOutcome::Done) return o;
        ++next_;
    }
    return StepOutcome::done();
}

std::string ScenarioPlayer::currentStep() const {
    if (next_ >= steps_.size()) return file_.string() + ": end";
    const Entry& e = steps_[next_];
    return file_.string() + ":" + std::to_string(e.line) + ": " + e.text;
}

}  // namespace aisle::app
