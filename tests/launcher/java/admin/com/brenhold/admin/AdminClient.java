package com.brenhold.admin;

import com.brenhold.converters.CkroVariant;
import com.brenhold.jni.crypto.CkroJNICrypto;
import com.brenhold.jni.db.CkroJNIDB;
import java.io.IOException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.Paths;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.List;

/**
 * Test stand-in of the configuration application. KRO_TEST_ADMIN_MODE picks what
 * showAdminClient does; KRO_TEST_CONTROL_DIR is where it reports and where the
 * test releases it:
 *   full   calls every native, writes report.txt, signals "ready", waits for
 *          "release", then terminates (a Swing frame is shown when a display is there);
 *   early  terminates before showAdminClient returns;
 *   wait   signals "ready" and terminates only on "release";
 *   fail   returns 3 from showAdminClient.
 */
public class AdminClient {
    private static final long RELEASE_WAIT_MS = 60_000;

    public AdminClient() {
    }

    public void RegisterNativesLookup() {
    }

    public native void terminate();

    public native int startVelmora();

    public native boolean isHXAutostartEnabled();

    public native boolean canEnableHXAutostart();

    public native int setHXAutostart(boolean on);

    public int showAdminClient(String sdkPath) {
        String mode = System.getenv("KRO_TEST_ADMIN_MODE");
        Path control = Paths.get(System.getenv("KRO_TEST_CONTROL_DIR"));
        if ("fail".equals(mode)) {
            return 3;
        }
        if ("early".equals(mode)) {
            terminate();
            return 0;
        }
        Thread worker = new Thread(() -> run(mode, control, sdkPath), "admin-client-test");
        worker.setDaemon(true);
        worker.start();
        return 0;
    }

    private void run(String mode, Path control, String sdkPath) {
        try {
            if ("full".equals(mode)) {
                Files.write(control.resolve("report.txt"), exercise(sdkPath), StandardCharsets.UTF_8);
            }
            Files.createFile(control.resolve("ready"));
            long deadline = System.currentTimeMillis() + RELEASE_WAIT_MS;
            while (!Files.exists(control.resolve("release")) && System.currentTimeMillis() < deadline) {
                Thread.sleep(20);
            }
        } catch (IOException | InterruptedException e) {
            e.printStackTrace();
        }
        terminate();
    }

    private static String text(CkroVariant variant) {
        return variant.byteData == null ? "<null>" : new String(variant.byteData, StandardCharsets.UTF_8);
    }

    private List<String> exercise(String sdkPath) {
        List<String> lines = new ArrayList<>();
        lines.add("sdk=" + sdkPath);
        lines.add("can=" + canEnableHXAutostart());
        lines.add("off_absent=" + setHXAutostart(false));
        lines.add("enabled_before=" + isHXAutostartEnabled());
        lines.add("on=" + setHXAutostart(true));
        lines.add("enabled_on=" + isHXAutostartEnabled());
        lines.add("off=" + setHXAutostart(false));
        lines.add("enabled_off=" + isHXAutostartEnabled());
        lines.add("on_again=" + setHXAutostart(true));
        lines.add("velmora=" + startVelmora());

        CkroJNIDB db = new CkroJNIDB();
        lines.add("set_user=" + db.KRO_SetUserProperty("AdminTest", "Colour", "green"));
        CkroVariant user = new CkroVariant();
        int got = db.KRO_GetUserProperty("AdminTest", "Colour", user);
        lines.add("get_user=" + got + ":" + text(user));
        CkroVariant system = new CkroVariant();
        got = db.KRO_GetSystemProperty("HXSYSTEMDB", "MAJOR", system);
        lines.add("get_system=" + got + ":" + text(system));

        CkroJNICrypto crypto = new CkroJNICrypto();
        byte[] plain = "secret data".getBytes(StandardCharsets.UTF_8);
        CkroVariant sealed = new CkroVariant();
        int enc = crypto.encrypt(plain, sealed);
        CkroVariant opened = new CkroVariant();
        int dec = sealed.byteData == null ? -1 : crypto.decrypt(sealed.byteData, opened);
        lines.add("cipher=" + enc + ":" + dec + ":" + Arrays.equals(plain, opened.byteData));

        if (!java.awt.GraphicsEnvironment.isHeadless()) {
            lines.add("frame=" + showFrame());
        }
        return lines;
    }

    /** Opens and closes a small frame on the event thread; "shown" when it became visible. */
    private static String showFrame() {
        final String[] result = {"not shown"};
        try {
            javax.swing.SwingUtilities.invokeAndWait(() -> {
                javax.swing.JFrame frame = new javax.swing.JFrame("Korvalis");
                frame.add(new javax.swing.JLabel("Korvalis"));
                frame.pack();
                frame.setVisible(true);
                result[0] = frame.isShowing() ? "shown" : "not shown";
                frame.dispose();
            });
        } catch (Exception e) {
            result[0] = e.toString();
        }
        return result[0];
    }
}
