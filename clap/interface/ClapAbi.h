// Our own declarations of the CLAP binary interface: records, ids, flags and function tables.
#pragma once

#include <cstddef>
#include <cstdint>

// Every function of every table is __cdecl on 32-bit Windows, the platform default elsewhere.
#if defined(_WIN32) && !defined(_WIN64)
#define CLAPCALL __cdecl
#else
#define CLAPCALL
#endif

using clap_id = uint32_t;
// Stands for "no id", for instance in an audio port's in_place_pair when the port has no partner.
constexpr clap_id CLAP_INVALID_ID = 0xFFFFFFFF;
constexpr int CLAP_NAME_SIZE = 256; // both sizes include the terminator
constexpr int CLAP_PATH_SIZE = 1024;

// Twelve bytes in every build. Where a pointer follows it, a 64-bit build adds four bytes of
// padding, which the offsets checked at the end of the header account for.
struct clap_version {
    uint32_t major;
    uint32_t minor;
    uint32_t revision;
};
// What this face was written against; hosts accept any 1.x.
constexpr clap_version kClapVersion = {1, 2, 0};

struct clap_host;
struct clap_plugin;
struct clap_plugin_descriptor;
struct clap_process;

// ----- Module entry and factory -----
struct clap_plugin_entry {
    // The host reads this before it calls anything, so it has to stay the first field.
    clap_version version;
    // Runs before get_factory. When it returns false the host must not go on to call deinit, so a
    // failing init has to release whatever it took.
    bool(CLAPCALL* init)(const char* plugin_path);
    void(CLAPCALL* deinit)();
    // The result is untyped: the id decides which table the caller casts it to, and an unknown id
    // gets null.
    const void*(CLAPCALL* get_factory)(const char* factory_id);
};

constexpr const char* CLAP_PLUGIN_FACTORY_ID = "clap.plugin-factory";

// Like the other tables with a first argument of their own type, it is handed back to its
// functions, so an implementation can find its data without globals.
struct clap_plugin_factory {
    uint32_t(CLAPCALL* get_plugin_count)(const clap_plugin_factory* factory);
    const clap_plugin_descriptor*(CLAPCALL* get_plugin_descriptor)(
        const clap_plugin_factory* factory, uint32_t index);
    // The result is only allocated, not ready: the host still has to call init on it, and destroy
    // is what releases it. An unknown plugin_id gives null.
    const clap_plugin*(CLAPCALL* create_plugin)(const clap_plugin_factory* factory,
                                                const clap_host* host, const char* plugin_id);
};

// The host reads these strings through the pointers, so they must outlive the call that returned
// the record; string literals or static storage do.
struct clap_plugin_descriptor {
    clap_version version;
    const char* id;
    const char* name;
    const char* vendor;
    const char* url;
    const char* manual_url;
    const char* support_url;
    const char* version_text; // "version" in the published record
    const char* description;
    const char* const* features; // terminated by a null entry
};

// ----- The instance and its host -----
enum clap_process_status : int32_t {
    // The underlying type equals the return type of clap_plugin::process, so an enumerator
    // converts to it implicitly and without loss.
    CLAP_PROCESS_ERROR = 0,
    CLAP_PROCESS_CONTINUE = 1,
    // Asks the host to go on only while the output is still audible, whereas CONTINUE asks for
    // further calls regardless.
    CLAP_PROCESS_CONTINUE_IF_NOT_QUIET = 2,
    CLAP_PROCESS_TAIL = 3,
    // No more calls are needed until an event arrives or an input changes.
    CLAP_PROCESS_SLEEP = 4,
};

// The calls nest: init, activate, start_processing, any number of process calls, stop_processing,
// deactivate, destroy. Each call hands the record back, which is how an implementation finds its
// instance.
struct clap_plugin {
    const clap_plugin_descriptor* desc;
    // Belongs to the plugin; the host does not interpret it. It is the usual place for a pointer
    // to the implementing object.
    void* plugin_data;
    bool(CLAPCALL* init)(const clap_plugin* plugin);
    void(CLAPCALL* destroy)(const clap_plugin* plugin);
    // The sample rate and the frame limits hold until deactivate, so buffers sized from max_frames
    // here need no allocation in process.
    bool(CLAPCALL* activate)(const clap_plugin* plugin, double sample_rate, uint32_t min_frames,
                             uint32_t max_frames);
    void(CLAPCALL* deactivate)(const clap_plugin* plugin);
    // Called on the audio thread, unlike activate, which belongs to the main thread.
    bool(CLAPCALL* start_processing)(const clap_plugin* plugin);
    void(CLAPCALL* stop_processing)(const clap_plugin* plugin);
    // Clears sounding voices and other running state, but leaves parameter values alone.
    void(CLAPCALL* reset)(const clap_plugin* plugin);
    int32_t(CLAPCALL* process)(const clap_plugin* plugin, const clap_process* process);
    // Returns the function table for an extension id, or null when it is not supported. kClapState
    // is such a table, for CLAP_EXT_STATE. The pointer has to stay valid as long as the plugin
    // does.
    const void*(CLAPCALL* get_extension)(const clap_plugin* plugin, const char* id);
    // The host's answer to request_callback, and so the way for work noticed on another thread to
    // reach the main thread.
    void(CLAPCALL* on_main_thread)(const clap_plugin* plugin);
};

// The counterpart of clap_plugin: the host fills it in, and the plugin passes it back as the first
// argument of every host call.
struct clap_host {
    clap_version version;
    void* host_data;
    const char* name;
    const char* vendor;
    const char* url;
    const char* version_text; // "version" in the published record
    // May return null for an extension the host lacks, so each table needs a check before use. The
    // id determines the type to cast to.
    const void*(CLAPCALL* get_extension)(const clap_host* host, const char* extension_id);
    // Asks for a deactivate and a new activate, which is needed for changes that cannot be made
    // while active.
    void(CLAPCALL* request_restart)(const clap_host* host);
    void(CLAPCALL* request_process)(const clap_host* host);
    // May be called from any thread; on_main_thread follows later rather than from within this
    // call.
    void(CLAPCALL* request_callback)(const clap_host* host);
};

// ----- Process call and events -----
struct clap_event_header {
    // Size of the whole event, header included, so that a reader can copy or skip a type it does
    // not know.
    uint32_t size;
    // Offset in frames from the start of the current process block, not an absolute time.
    uint32_t time;
    // Check this before type: the numbers in clap_event_type have their meaning only in
    // CLAP_CORE_EVENT_SPACE_ID, and another space may reuse them.
    uint16_t space_id;
    uint16_t type;
    uint32_t flags;
};

constexpr uint16_t CLAP_CORE_EVENT_SPACE_ID = 0;
constexpr uint32_t CLAP_EVENT_IS_LIVE = 1u << 0;
constexpr uint32_t CLAP_EVENT_DONT_RECORD = 1u << 1;

enum clap_event_type : uint16_t {
    // These numbers are shared with hosts, so none may be renumbered. The type tells which record
    // below the header belongs to; note on, off, choke and end all use clap_event_note.
    CLAP_EVENT_NOTE_ON = 0,
    CLAP_EVENT_NOTE_OFF = 1,
    CLAP_EVENT_NOTE_CHOKE = 2,
    CLAP_EVENT_NOTE_END = 3,
    CLAP_EVENT_NOTE_EXPRESSION = 4,
    CLAP_EVENT_PARAM_VALUE = 5,
    CLAP_EVENT_PARAM_MOD = 6,
    CLAP_EVENT_PARAM_GESTURE_BEGIN = 7,
    CLAP_EVENT_PARAM_GESTURE_END = 8,
    CLAP_EVENT_TRANSPORT = 9,
    CLAP_EVENT_MIDI = 10,
    CLAP_EVENT_MIDI_SYSEX = 11,
    CLAP_EVENT_MIDI2 = 12,
};

// The header comes first in this and the other event records, which is what lets a
// clap_event_header pointer be cast to the full event once space and type are known.
struct clap_event_note {
    clap_event_header header;
    int32_t note_id; // -1: none, or any
    int16_t port_index;
    int16_t channel;
    int16_t key; // 0..127, -1: any
    double velocity;
};

// The expression_id pushes note_id to offset 20, where clap_event_note has port_index. The two
// records are both 40 bytes, so size alone cannot tell them apart.
struct clap_event_note_expression {
    clap_event_header header;
    int32_t expression_id;
    int32_t note_id;
    int16_t port_index;
    int16_t channel;
    int16_t key;
    double value;
};

struct clap_event_param_value {
    clap_event_header header;
    clap_id param_id;
    // The pointer the plugin gave in clap_param_info, returned to spare it a lookup. It can be
    // null, in which case param_id has to be used.
    void* cookie;
    // With note_id, port_index, channel and key all -1 the value applies to the whole plugin;
    // other values narrow it to matching notes.
    int32_t note_id;
    int16_t port_index;
    int16_t channel;
    int16_t key;
    double value; // plain
};

// Has the same layout as clap_event_param_value, but the last field is an offset on top of the
// parameter's value and does not replace it.
struct clap_event_param_mod {
    clap_event_header header;
    clap_id param_id;
    void* cookie;
    int32_t note_id;
    int16_t port_index;
    int16_t channel;
    int16_t key;
    double amount;
};

// Carries no direction of its own: header.type says whether the gesture begins or ends.
struct clap_event_param_gesture {
    clap_event_header header;
    clap_id param_id;
};

struct clap_event_transport {
    clap_event_header header;
    // Says which of the fields below are valid and whether the transport is playing, so read it
    // before them. It is separate from header.flags.
    uint32_t flags;
    int64_t song_pos_beats;   // beat time: 1.0 = 2^31
    int64_t song_pos_seconds; // seconds time: 1.0 = 2^31
    double tempo;
    // Tempo change per frame, valid until the next transport event.
    double tempo_inc;
    // Uses the same fixed point as the song position: 2.5 beats are stored as 2.5 * 2^31 =
    // 5368709120, which no longer fits 32 bits.
    int64_t loop_start_beats;
    int64_t loop_end_beats;
    int64_t loop_start_seconds;
    int64_t loop_end_seconds;
    int64_t bar_start;
    int32_t bar_number;
    uint16_t tsig_num;
    uint16_t tsig_denom;
};

// Holds one short message; two-byte messages leave the last byte unused. Longer data goes through
// clap_event_midi_sysex.
struct clap_event_midi {
    clap_event_header header;
    uint16_t port_index;
    uint8_t data[3];
};

struct clap_event_midi_sysex {
    clap_event_header header;
    uint16_t port_index;
    // Points outside the event, so copying header.size bytes does not copy the message. From the
    // host it is valid only during the process call; keep a copy of the bytes to use them later.
    const uint8_t* buffer;
    uint32_t size;
};

// Four 32-bit words are the longest universal MIDI packet; shorter packets use only the first
// words.
struct clap_event_midi2 {
    clap_event_header header;
    uint16_t port_index;
    uint32_t data[4];
};

// The events come in order of time, so a plugin can render up to each one, apply it and go on. ctx
// belongs to whoever built the list.
struct clap_input_events {
    void* ctx;
    uint32_t(CLAPCALL* size)(const clap_input_events* list);
    // Returns only the header's type; the caller casts after checking space_id and type. Valid
    // indexes are below size().
    const clap_event_header*(CLAPCALL* get)(const clap_input_events* list, uint32_t index);
};

struct clap_output_events {
    void* ctx;
    // Copies the event, so it may live on the caller's stack. False means that it was not taken,
    // for instance because the queue is full.
    bool(CLAPCALL* try_push)(const clap_output_events* list, const clap_event_header* event);
};

struct clap_audio_buffer {
    // One pointer per channel. A block uses either data32 or data64, depending on the sample size
    // the host chose.
    float** data32;
    double** data64;
    uint32_t channel_count;
    uint32_t latency;
    // One bit per channel, bit 0 for the first: 0b10 says that the second channel holds one value
    // throughout. It is a hint, and the buffer must still be filled.
    uint64_t constant_mask;
};

struct clap_process {
    // Running frame counter for the steady clock, or -1 when the host has none.
    int64_t steady_time;
    uint32_t frames_count;
    // Null when the host has no transport, so test it before reading tempo or position.
    const clap_event_transport* transport;
    // Input buffers are const and output buffers are not, because the plugin writes the outputs'
    // constant_mask as well as their samples.
    const clap_audio_buffer* audio_inputs;
    clap_audio_buffer* audio_outputs;
    uint32_t audio_inputs_count;
    uint32_t audio_outputs_count;
    const clap_input_events* in_events;
    const clap_output_events* out_events;
};

// ----- State streams -----
struct clap_istream {
    void* ctx;
    // Gives the number of bytes read, 0 at the end and a negative value on error; hence the signed
    // result beside an unsigned size. ReadAll relies on 0 meaning the end.
    int64_t(CLAPCALL* read)(const clap_istream* stream, void* buffer, uint64_t size);
};

struct clap_ostream {
    void* ctx;
    // May take fewer bytes than offered, so the caller has to loop as WriteAll does.
    int64_t(CLAPCALL* write)(const clap_ostream* stream, const void* buffer, uint64_t size);
};

// ----- Extensions -----
constexpr const char* CLAP_EXT_AUDIO_PORTS = "clap.audio-ports";
// Ids are compared by their characters: the host passes its own copy, so comparing addresses would
// fail.
constexpr const char* CLAP_EXT_NOTE_PORTS = "clap.note-ports";
constexpr const char* CLAP_EXT_PARAMS = "clap.params";
constexpr const char* CLAP_EXT_STATE = "clap.state";
constexpr const char* CLAP_EXT_GUI = "clap.gui";
constexpr const char* CLAP_EXT_POSIX_FD_SUPPORT = "clap.posix-fd-support";
constexpr const char* CLAP_EXT_TIMER_SUPPORT = "clap.timer-support";
constexpr const char* CLAP_EXT_THREAD_CHECK = "clap.thread-check";
constexpr const char* CLAP_EXT_LOG = "clap.log";

// Bits for clap_audio_port_info::flags; combine them with |.
constexpr uint32_t CLAP_AUDIO_PORT_IS_MAIN = 1u << 0;
constexpr uint32_t CLAP_AUDIO_PORT_SUPPORTS_64BITS = 1u << 1;
constexpr uint32_t CLAP_AUDIO_PORT_PREFERS_64BITS = 1u << 2;
constexpr uint32_t CLAP_AUDIO_PORT_REQUIRES_COMMON_SAMPLE_SIZE = 1u << 3;

struct clap_audio_port_info {
    // Identifies the port to the host across sessions, unlike its index, which only serves to
    // enumerate.
    clap_id id;
    char name[CLAP_NAME_SIZE];
    uint32_t flags;
    uint32_t channel_count;
    const char* port_type; // "stereo", "mono" or null
    // Id of the opposite port that may share its buffer with this one, or CLAP_INVALID_ID when
    // in-place processing is not offered.
    clap_id in_place_pair;
};

// Inputs and outputs are numbered separately, each from 0 to count - 1, so is_input has to be the
// same in both calls.
struct clap_plugin_audio_ports {
    uint32_t(CLAPCALL* count)(const clap_plugin* plugin, bool is_input);
    bool(CLAPCALL* get)(const clap_plugin* plugin, uint32_t index, bool is_input,
                        clap_audio_port_info* info);
};

// supported_dialects may combine several of these bits; preferred_dialect holds exactly one of
// them.
constexpr uint32_t CLAP_NOTE_DIALECT_CLAP = 1u << 0;
constexpr uint32_t CLAP_NOTE_DIALECT_MIDI = 1u << 1;
constexpr uint32_t CLAP_NOTE_DIALECT_MIDI_MPE = 1u << 2;
constexpr uint32_t CLAP_NOTE_DIALECT_MIDI2 = 1u << 3;

struct clap_note_port_info {
    clap_id id;
    uint32_t supported_dialects;
    uint32_t preferred_dialect;
    char name[CLAP_NAME_SIZE];
};

struct clap_plugin_note_ports {
    uint32_t(CLAPCALL* count)(const clap_plugin* plugin, bool is_input);
    bool(CLAPCALL* get)(const clap_plugin* plugin, uint32_t index, bool is_input,
                        clap_note_port_info* info);
};

// The unused bits 6 to 9 and 11 to 14 are not free: the published interface gives them to the
// per-note, per-key, per-channel and per-port forms of automation and modulation.
constexpr uint32_t CLAP_PARAM_IS_STEPPED = 1u << 0;
constexpr uint32_t CLAP_PARAM_IS_PERIODIC = 1u << 1;
constexpr uint32_t CLAP_PARAM_IS_HIDDEN = 1u << 2;
constexpr uint32_t CLAP_PARAM_IS_READONLY = 1u << 3;
constexpr uint32_t CLAP_PARAM_IS_BYPASS = 1u << 4;
constexpr uint32_t CLAP_PARAM_IS_AUTOMATABLE = 1u << 5;
constexpr uint32_t CLAP_PARAM_IS_MODULATABLE = 1u << 10;
constexpr uint32_t CLAP_PARAM_REQUIRES_PROCESS = 1u << 15;
constexpr uint32_t CLAP_PARAM_IS_ENUM = 1u << 16;

struct clap_param_info {
    // Hosts store this id with automation and projects, so it must not change between releases;
    // the index passed to get_info may.
    clap_id id;
    uint32_t flags;
    void* cookie;
    char name[CLAP_NAME_SIZE];
    // Path of the group the parameter is shown in, with / between the levels.
    char module[CLAP_PATH_SIZE];
    double min_value;
    double max_value;
    double default_value;
};

// Only get_info goes by index. The other lookups take the id found there, so a host first walks 0
// to count - 1.
struct clap_plugin_params {
    uint32_t(CLAPCALL* count)(const clap_plugin* plugin);
    bool(CLAPCALL* get_info)(const clap_plugin* plugin, uint32_t param_index,
                             clap_param_info* info);
    bool(CLAPCALL* get_value)(const clap_plugin* plugin, clap_id param_id, double* value);
    // size is the capacity of display, and the text with its terminator has to fit in it.
    bool(CLAPCALL* value_to_text)(const clap_plugin* plugin, clap_id param_id, double value,
                                  char* display, uint32_t size);
    bool(CLAPCALL* text_to_value)(const clap_plugin* plugin, clap_id param_id, const char* display,
                                  double* value);
    // Carries parameter events both ways while process is not running. The two never overlap, but
    // flush can come on the audio thread while the plugin is active.
    void(CLAPCALL* flush)(const clap_plugin* plugin, const clap_input_events* in,
                          const clap_output_events* out);
};

// VALUES is enough after LoadState, where the parameters stay the same and only their values move.
// ALL covers changes to the parameter list itself and requires a deactivated plugin.
constexpr uint32_t CLAP_PARAM_RESCAN_VALUES = 1u << 0;
constexpr uint32_t CLAP_PARAM_RESCAN_TEXT = 1u << 1;
constexpr uint32_t CLAP_PARAM_RESCAN_INFO = 1u << 2;
constexpr uint32_t CLAP_PARAM_RESCAN_ALL = 1u << 3;

struct clap_host_params {
    void(CLAPCALL* rescan)(const clap_host* host, uint32_t flags);
    void(CLAPCALL* clear)(const clap_host* host, clap_id param_id, uint32_t flags);
    // Asks for a flush or a process call, so that changes made in an editor reach the host even
    // while no audio runs.
    void(CLAPCALL* request_flush)(const clap_host* host);
};

// kClapState fills this by position, save before load, so the order here matters to it as well as
// to the host.
struct clap_plugin_state {
    bool(CLAPCALL* save)(const clap_plugin* plugin, const clap_ostream* stream);
    bool(CLAPCALL* load)(const clap_plugin* plugin, const clap_istream* stream);
};

struct clap_host_state {
    // For changes to the saved state that the host cannot see as parameter changes.
    void(CLAPCALL* mark_dirty)(const clap_host* host);
};

constexpr const char* CLAP_WINDOW_API_X11 = "x11";
constexpr const char* CLAP_WINDOW_API_WIN32 = "win32";

struct clap_window {
    // Selects the union member to read; compare it by content with CLAP_WINDOW_API_X11 or
    // CLAP_WINDOW_API_WIN32 first.
    const char* api;
    union {
        unsigned long x11; // an XID
        void* win32;       // an HWND
        void* ptr;
    };
};

struct clap_gui_resize_hints {
    bool can_resize_horizontally;
    bool can_resize_vertically;
    bool preserve_aspect_ratio;
    uint32_t aspect_ratio_width;
    uint32_t aspect_ratio_height;
};

// create comes before the sizing, parent and show calls, and destroy ends the sequence. An
// embedded window gets set_parent, a floating one set_transient.
struct clap_plugin_gui {
    bool(CLAPCALL* is_api_supported)(const clap_plugin* plugin, const char* api, bool is_floating);
    bool(CLAPCALL* get_preferred_api)(const clap_plugin* plugin, const char** api,
                                      bool* is_floating);
    bool(CLAPCALL* create)(const clap_plugin* plugin, const char* api, bool is_floating);
    void(CLAPCALL* destroy)(const clap_plugin* plugin);
    bool(CLAPCALL* set_scale)(const clap_plugin* plugin, double scale);
    bool(CLAPCALL* get_size)(const clap_plugin* plugin, uint32_t* width, uint32_t* height);
    bool(CLAPCALL* can_resize)(const clap_plugin* plugin);
    bool(CLAPCALL* get_resize_hints)(const clap_plugin* plugin, clap_gui_resize_hints* hints);
    // Changes the proposed size in place to one the editor can take, without resizing; set_size
    // then applies it.
    bool(CLAPCALL* adjust_size)(const clap_plugin* plugin, uint32_t* width, uint32_t* height);
    bool(CLAPCALL* set_size)(const clap_plugin* plugin, uint32_t width, uint32_t height);
    bool(CLAPCALL* set_parent)(const clap_plugin* plugin, const clap_window* window);
    bool(CLAPCALL* set_transient)(const clap_plugin* plugin, const clap_window* window);
    void(CLAPCALL* suggest_title)(const clap_plugin* plugin, const char* title);
    bool(CLAPCALL* show)(const clap_plugin* plugin);
    bool(CLAPCALL* hide)(const clap_plugin* plugin);
};

struct clap_host_gui {
    void(CLAPCALL* resize_hints_changed)(const clap_host* host);
    bool(CLAPCALL* request_resize)(const clap_host* host, uint32_t width, uint32_t height);
    bool(CLAPCALL* request_show)(const clap_host* host);
    bool(CLAPCALL* request_hide)(const clap_host* host);
    // was_destroyed tells that the window is already gone, not merely hidden; the host then still
    // calls clap_plugin_gui::destroy.
    void(CLAPCALL* closed)(const clap_host* host, bool was_destroyed);
};

constexpr uint32_t CLAP_POSIX_FD_READ = 1u << 0;
constexpr uint32_t CLAP_POSIX_FD_WRITE = 1u << 1;
constexpr uint32_t CLAP_POSIX_FD_ERROR = 1u << 2;

struct clap_plugin_posix_fd_support {
    void(CLAPCALL* on_fd)(const clap_plugin* plugin, int fd, uint32_t flags);
};

// Unregister a descriptor before closing it, because the system may hand the same number to
// another file.
struct clap_host_posix_fd_support {
    bool(CLAPCALL* register_fd)(const clap_host* host, int fd, uint32_t flags);
    bool(CLAPCALL* modify_fd)(const clap_host* host, int fd, uint32_t flags);
    bool(CLAPCALL* unregister_fd)(const clap_host* host, int fd);
};

struct clap_plugin_timer_support {
    void(CLAPCALL* on_timer)(const clap_plugin* plugin, clap_id timer_id);
};

struct clap_host_timer_support {
    // The host chooses the id and writes it to timer_id; on_timer brings it back, and
    // unregister_timer needs it.
    bool(CLAPCALL* register_timer)(const clap_host* host, uint32_t period_ms, clap_id* timer_id);
    bool(CLAPCALL* unregister_timer)(const clap_host* host, clap_id timer_id);
};

// Lets checks such as ExpectMainThread ask the host, which alone knows the roles of its threads.
struct clap_host_thread_check {
    bool(CLAPCALL* is_main_thread)(const clap_host* host);
    bool(CLAPCALL* is_audio_thread)(const clap_host* host);
};

enum clap_log_severity : int32_t {
    CLAP_LOG_DEBUG = 0,
    CLAP_LOG_INFO = 1,
    CLAP_LOG_WARNING = 2,
    CLAP_LOG_ERROR = 3,
    CLAP_LOG_FATAL = 4,
    // For faults in the host's use of the interface; the next value is the same for the plugin's
    // side.
    CLAP_LOG_HOST_MISBEHAVING = 5,
    CLAP_LOG_PLUGIN_MISBEHAVING = 6,
};

struct clap_host_log {
    // May be called from any thread, the audio thread included.
    void(CLAPCALL* log)(const clap_host* host, int32_t severity, const char* message);
};

// ----- The layout every host expects, on 32-bit and 64-bit builds -----
namespace clapabi {
static_assert(sizeof(void*) == 4 || sizeof(void*) == 8, "only 32-bit and 64-bit builds");
// Takes the expected number for both pointer sizes and yields the one for this build: Pick(12, 16)
// is 16 where pointers have 8 bytes.
constexpr size_t Pick(size_t bits32, size_t bits64) {
    return sizeof(void*) == 4 ? bits32 : bits64;
}
constexpr size_t Ptr = sizeof(void*);
} // namespace clapabi

static_assert(sizeof(bool) == 1, "a CLAP bool is one byte");
static_assert(sizeof(clap_version) == 12);
// The 12 version bytes are followed directly by a 4-byte pointer, but an 8-byte one has to start
// at 16.
static_assert(offsetof(clap_plugin_entry, init) == clapabi::Pick(12, 16));
static_assert(offsetof(clap_plugin_entry, deinit) == clapabi::Pick(16, 24));
static_assert(offsetof(clap_plugin_entry, get_factory) == clapabi::Pick(20, 32));
static_assert(sizeof(clap_plugin_entry) == clapabi::Pick(24, 40));
static_assert(sizeof(clap_plugin_factory) == clapabi::Pick(12, 24));

static_assert(offsetof(clap_plugin_descriptor, id) == clapabi::Pick(12, 16));
static_assert(offsetof(clap_plugin_descriptor, name) == clapabi::Pick(16, 24));
static_assert(offsetof(clap_plugin_descriptor, vendor) == clapabi::Pick(20, 32));
static_assert(offsetof(clap_plugin_descriptor, url) == clapabi::Pick(24, 40));
static_assert(offsetof(clap_plugin_descriptor, manual_url) == clapabi::Pick(28, 48));
static_assert(offsetof(clap_plugin_descriptor, support_url) == clapabi::Pick(32, 56));
static_assert(offsetof(clap_plugin_descriptor, version_text) == clapabi::Pick(36, 64));
static_assert(offsetof(clap_plugin_descriptor, description) == clapabi::Pick(40, 72));
static_assert(offsetof(clap_plugin_descriptor, features) == clapabi::Pick(44, 80));
// Nine pointers after the version: 12 + 9 * 4 = 48, or 16 + 9 * 8 = 88.
static_assert(sizeof(clap_plugin_descriptor) == clapabi::Pick(48, 88));

static_assert(offsetof(clap_plugin, plugin_data) == clapabi::Pick(4, 8));
static_assert(offsetof(clap_plugin, init) == 2 * clapabi::Ptr);
// Two data pointers and then seven functions, init to reset, come before process. Inserting or
// moving a function above it shifts this offset and stops the build.
static_assert(offsetof(clap_plugin, process) == clapabi::Pick(8 + 4 * 7, 16 + 8 * 7));
static_assert(offsetof(clap_plugin, on_main_thread) == clapabi::Pick(8 + 4 * 9, 16 + 8 * 9));
static_assert(sizeof(clap_plugin) == clapabi::Pick(48, 96));

static_assert(offsetof(clap_host, host_data) == clapabi::Pick(12, 16));
static_assert(offsetof(clap_host, name) == clapabi::Pick(16, 24));
static_assert(offsetof(clap_host, version_text) == clapabi::Pick(28, 48));
static_assert(offsetof(clap_host, get_extension) == clapabi::Pick(32, 56));
static_assert(offsetof(clap_host, request_callback) == clapabi::Pick(44, 80));
static_assert(sizeof(clap_host) == clapabi::Pick(48, 88));

static_assert(offsetof(clap_process, frames_count) == 8);
static_assert(offsetof(clap_process, transport) == clapabi::Pick(12, 16));
static_assert(offsetof(clap_process, audio_inputs) == clapabi::Pick(16, 24));
static_assert(offsetof(clap_process, audio_outputs) == clapabi::Pick(20, 32));
static_assert(offsetof(clap_process, audio_inputs_count) == clapabi::Pick(24, 40));
// The two counts share one 8-byte slot in a 64-bit build, at 40 and 44, so in_events follows at 48
// without padding.
static_assert(offsetof(clap_process, audio_outputs_count) == clapabi::Pick(28, 44));
static_assert(offsetof(clap_process, in_events) == clapabi::Pick(32, 48));
static_assert(offsetof(clap_process, out_events) == clapabi::Pick(36, 56));
static_assert(sizeof(clap_process) == clapabi::Pick(40, 64));
static_assert(offsetof(clap_audio_buffer, data64) == clapabi::Pick(4, 8));
static_assert(offsetof(clap_audio_buffer, channel_count) == clapabi::Pick(8, 16));
static_assert(offsetof(clap_audio_buffer, latency) == clapabi::Pick(12, 20));
static_assert(offsetof(clap_audio_buffer, constant_mask) == clapabi::Pick(16, 24));
static_assert(sizeof(clap_audio_buffer) == clapabi::Pick(24, 32));
static_assert(sizeof(clap_input_events) == clapabi::Pick(12, 24));
static_assert(sizeof(clap_output_events) == clapabi::Pick(8, 16));

static_assert(sizeof(clap_event_header) == 16);
static_assert(offsetof(clap_event_header, space_id) == 8);
static_assert(offsetof(clap_event_header, type) == 10);
static_assert(offsetof(clap_event_header, flags) == 12);
static_assert(offsetof(clap_event_note, note_id) == 16);
static_assert(offsetof(clap_event_note, port_index) == 20);
static_assert(offsetof(clap_event_note, channel) == 22);
static_assert(offsetof(clap_event_note, key) == 24);
// key ends at 26 and the double starts at 32. This needs 8-byte alignment for double, and a build
// that aligns it to less stops here.
static_assert(offsetof(clap_event_note, velocity) == 32);
static_assert(sizeof(clap_event_note) == 40);
static_assert(offsetof(clap_event_note_expression, note_id) == 20);
static_assert(offsetof(clap_event_note_expression, key) == 28);
static_assert(offsetof(clap_event_note_expression, value) == 32);
static_assert(sizeof(clap_event_note_expression) == 40);
static_assert(offsetof(clap_event_param_value, param_id) == 16);
static_assert(offsetof(clap_event_param_value, cookie) == clapabi::Pick(20, 24));
static_assert(offsetof(clap_event_param_value, note_id) == clapabi::Pick(24, 32));
static_assert(offsetof(clap_event_param_value, port_index) == clapabi::Pick(28, 36));
static_assert(offsetof(clap_event_param_value, channel) == clapabi::Pick(30, 38));
static_assert(offsetof(clap_event_param_value, key) == clapabi::Pick(32, 40));
// In a 32-bit build key ends at 34 and value moves up to 40; in a 64-bit build the wider cookie
// makes that 42 and 48.
static_assert(offsetof(clap_event_param_value, value) == clapabi::Pick(40, 48));
static_assert(sizeof(clap_event_param_value) == clapabi::Pick(48, 56));
static_assert(offsetof(clap_event_param_mod, amount) == clapabi::Pick(40, 48));
static_assert(sizeof(clap_event_param_mod) == clapabi::Pick(48, 56));
static_assert(sizeof(clap_event_param_gesture) == 20);
static_assert(offsetof(clap_event_transport, flags) == 16);
static_assert(offsetof(clap_event_transport, song_pos_beats) == 24);
static_assert(offsetof(clap_event_transport, tempo) == 40);
static_assert(offsetof(clap_event_transport, loop_start_beats) == 56);
static_assert(offsetof(clap_event_transport, bar_start) == 88);
static_assert(offsetof(clap_event_transport, bar_number) == 96);
static_assert(offsetof(clap_event_transport, tsig_num) == 100);
static_assert(offsetof(clap_event_transport, tsig_denom) == 102);
static_assert(sizeof(clap_event_transport) == 104);
static_assert(offsetof(clap_event_midi, port_index) == 16);
static_assert(offsetof(clap_event_midi, data) == 18);
// The data ends at 21, and the header's 4-byte alignment rounds the size up to 24.
static_assert(sizeof(clap_event_midi) == 24);
static_assert(offsetof(clap_event_midi_sysex, buffer) == clapabi::Pick(20, 24));
static_assert(offsetof(clap_event_midi_sysex, size) == clapabi::Pick(24, 32));
static_assert(sizeof(clap_event_midi_sysex) == clapabi::Pick(28, 40));
static_assert(offsetof(clap_event_midi2, data) == 20);
static_assert(sizeof(clap_event_midi2) == 36);

static_assert(sizeof(clap_istream) == clapabi::Pick(8, 16));
static_assert(sizeof(clap_ostream) == clapabi::Pick(8, 16));

static_assert(offsetof(clap_audio_port_info, name) == 4);
static_assert(offsetof(clap_audio_port_info, flags) == 260);
static_assert(offsetof(clap_audio_port_info, channel_count) == 264);
static_assert(offsetof(clap_audio_port_info, port_type) == clapabi::Pick(268, 272));
static_assert(offsetof(clap_audio_port_info, in_place_pair) == clapabi::Pick(272, 280));
// In a 64-bit build in_place_pair ends at 284, and the pointer alignment adds four more bytes.
static_assert(sizeof(clap_audio_port_info) == clapabi::Pick(276, 288));
static_assert(sizeof(clap_plugin_audio_ports) == clapabi::Pick(8, 16));
static_assert(offsetof(clap_note_port_info, preferred_dialect) == 8);
static_assert(offsetof(clap_note_port_info, name) == 12);
static_assert(sizeof(clap_note_port_info) == 268);
static_assert(sizeof(clap_plugin_note_ports) == clapabi::Pick(8, 16));

static_assert(offsetof(clap_param_info, cookie) == 8);
static_assert(offsetof(clap_param_info, name) == clapabi::Pick(12, 16));
static_assert(offsetof(clap_param_info, module) == clapabi::Pick(268, 272));
// The same in both builds: 268 + 1024 = 1292 is padded to 1296 for the double, while 272 + 1024 is
// 1296 already.
static_assert(offsetof(clap_param_info, min_value) == 1296);
static_assert(offsetof(clap_param_info, max_value) == 1304);
static_assert(offsetof(clap_param_info, default_value) == 1312);
static_assert(sizeof(clap_param_info) == 1320);
static_assert(sizeof(clap_plugin_params) == clapabi::Pick(24, 48));
static_assert(sizeof(clap_host_params) == clapabi::Pick(12, 24));
static_assert(sizeof(clap_plugin_state) == clapabi::Pick(8, 16));
static_assert(sizeof(clap_host_state) == clapabi::Pick(4, 8));

// The union is as wide as a pointer, even where unsigned long has only 4 bytes, as on 64-bit
// Windows.
static_assert(sizeof(clap_window) == clapabi::Pick(8, 16));
static_assert(offsetof(clap_window, x11) == clapabi::Ptr);
static_assert(offsetof(clap_gui_resize_hints, aspect_ratio_width) == 4);
static_assert(sizeof(clap_gui_resize_hints) == 12);
// Fifteen function pointers; a forgotten or extra entry shows up here, though two swapped ones
// would not.
static_assert(sizeof(clap_plugin_gui) == clapabi::Pick(60, 120));
static_assert(sizeof(clap_host_gui) == clapabi::Pick(20, 40));
static_assert(sizeof(clap_plugin_posix_fd_support) == clapabi::Ptr);
static_assert(sizeof(clap_host_posix_fd_support) == clapabi::Pick(12, 24));
static_assert(sizeof(clap_plugin_timer_support) == clapabi::Ptr);
static_assert(sizeof(clap_host_timer_support) == clapabi::Pick(8, 16));
static_assert(sizeof(clap_host_thread_check) == clapabi::Pick(8, 16));
static_assert(sizeof(clap_host_log) == clapabi::Ptr);
