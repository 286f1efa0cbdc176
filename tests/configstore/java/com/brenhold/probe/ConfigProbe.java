package com.brenhold.probe;

import com.brenhold.converters.CkroVariant;
import com.brenhold.jni.crypto.CkroJNICrypto;
import com.brenhold.jni.db.CkroJNIDB;
import java.nio.charset.StandardCharsets;
import java.util.Arrays;

// Drives the natives from Java as the application does.
public final class ConfigProbe {
    private static final int OK = 0x21000001;

    private ConfigProbe() {}

    // Encrypts `size` bytes and decrypts the result. Returns the cipher text
    // length, or a description of what went wrong.
    public static String roundTrip(int size) {
        byte[] plain = new byte[size];
        for (int i = 0; i < size; ++i) plain[i] = (byte) (i * 7 + 1);
        CkroJNICrypto crypto = new CkroJNICrypto();
        CkroVariant sealed = new CkroVariant();
        int status = crypto.encrypt(plain, sealed);
        if (status != OK) return "encrypt " + Integer.toHexString(status);
        if (sealed.type != 2) return "type " + sealed.type;
        CkroVariant opened = new CkroVariant();
        status = crypto.decrypt(sealed.byteData, opened);
        if (status != OK) return "decrypt " + Integer.toHexString(status);
        if (!Arrays.equals(plain, opened.byteData)) return "different bytes";
        return Integer.toString(sealed.byteData.length);
    }

    public static byte[] encrypt(byte[] plain) {
        CkroVariant sealed = new CkroVariant();
        return new CkroJNICrypto().encrypt(plain, sealed) == OK ? sealed.byteData : null;
    }

    // The status of decrypt, and the bytes in `out[0]`.
    public static int decrypt(byte[] sealed, byte[][] out) {
        CkroVariant opened = new CkroVariant();
        int status = new CkroJNICrypto().decrypt(sealed, opened);
        out[0] = opened.byteData;
        return status;
    }

    public static int set(String section, String name, String value) {
        return new CkroJNIDB().KRO_SetUserProperty(section, name, value);
    }

    public static int del(String section, String name, String value) {
        return new CkroJNIDB().KRO_DelUserProperty(section, name, value);
    }

    // "status:value" with the value decoded as UTF-8.
    public static String get(boolean system, String section, String name) {
        CkroVariant out = new CkroVariant();
        CkroJNIDB db = new CkroJNIDB();
        int status = system ? db.KRO_GetSystemProperty(section, name, out)
                            : db.KRO_GetUserProperty(section, name, out);
        String value = out.byteData == null ? "" : new String(out.byteData, StandardCharsets.UTF_8);
        return Integer.toHexString(status) + ":" + value;
    }
}
