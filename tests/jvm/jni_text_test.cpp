// What the library hands the VM as text, and the thread attach against both jni.h declarations.
#include <gtest/gtest.h>

#include <string>

#include "JniAttach.h"
#include "ModifiedUtf8.h"

namespace {

struct TextCase {
    const char* name;
    std::string utf8;
    std::string modified;
};

// Standard UTF-8 -> modified UTF-8 (as NewStringUTF reads it).
const TextCase kToModified[] = {
    {"ascii", "gold 200", "gold 200"},
    {"bmp kept as is", "\xE4\xB8\xAD\xE6\x96\x87", "\xE4\xB8\xAD\xE6\x96\x87"},
    {"emoji as a surrogate pair", "a\xF0\x9F\x98\x80z", "a\xED\xA0\xBD\xED\xB8\x80z"},
    {"last code point", "\xF4\x8F\xBF\xBF", "\xED\xAF\xBF\xED\xBF\xBF"},
    {"nul as two bytes", std::string("a\0b", 3),
     "a\xC0\x80"
     "b"},
    {"stray continuation", "a\x80z", "a\xEF\xBF\xBDz"},
    {"cut-off sequence", "a\xE4\xB8", "a\xEF\xBF\xBD"},
    {"cut-off before ascii",
     "\xF0\x9F"
     "z",
     "\xEF\xBF\xBDz"},
    {"overlong", "\xE0\x80\xAF", "\xEF\xBF\xBD"},
    {"encoded surrogate", "\xED\xA0\xBD", "\xEF\xBF\xBD"},
    {"overlong nul is not standard", "\xC0\x80", "\xEF\xBF\xBD"},
    {"past U+10FFFF", "\xF4\x90\x80\x80", "\xEF\xBF\xBD"},
    {"invalid lead", "\xFF", "\xEF\xBF\xBD"},
};

TEST(ModifiedUtf8, FromTheGamesText) {
    for (const auto& c : kToModified)
        EXPECT_EQ(jnitext::toModifiedUtf8(c.utf8), c.modified) << c.name;
}

TEST(ModifiedUtf8, BackFromTheVmIsTheSameText) {
    for (const auto& c : kToModified) {
        // Only the cases without replaced bytes come back as they were.
        if (c.modified.find("\xEF\xBF\xBD") == std::string::npos) {
            EXPECT_EQ(jnitext::fromModifiedUtf8(c.modified), c.utf8) << c.name;
        }
    }
    EXPECT_EQ(jnitext::fromModifiedUtf8("\xED\xA0\xBD"
                                        "z"),
              "\xEF\xBF\xBDz")
        << "a high surrogate alone";
    EXPECT_EQ(jnitext::fromModifiedUtf8("\xED\xB8\x80"), "\xEF\xBF\xBD") << "a low surrogate alone";
}

// Both declarations of the attach call, as the JDK's and the NDK's jni.h have them.
JNIEnv* const kEnv = reinterpret_cast<JNIEnv*>(0x1000);
struct JdkStyleVm {
    jint AttachCurrentThreadAsDaemon(void** env, void*) {
        *env = kEnv;
        return JNI_OK;
    }
};
struct NdkStyleVm {
    jint AttachCurrentThreadAsDaemon(JNIEnv** env, void*) {
        *env = kEnv;
        return JNI_EDETACHED;
    }
};

TEST(JniAttach, EitherDeclarationGivesTheEnvAndTheResult) {
    JdkStyleVm jdk;
    JNIEnv* env = nullptr;
    EXPECT_EQ(jniattach::attachAsDaemon(jdk, &JdkStyleVm::AttachCurrentThreadAsDaemon, &env), JNI_OK);
    EXPECT_EQ(env, kEnv);
    NdkStyleVm ndk;
    env = nullptr;
    EXPECT_EQ(jniattach::attachAsDaemon(ndk, &NdkStyleVm::AttachCurrentThreadAsDaemon, &env), JNI_EDETACHED);
    EXPECT_EQ(env, kEnv);
}

} // namespace
